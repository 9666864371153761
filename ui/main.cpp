/*
 * Creates the application object, runs InitInstance() and returns 0.
 */
#include "LarchwayApp.h"

int main(int argc, char** argv)
{
    CLarchwayApp app(argc, argv);
    app.InitInstance();
    return 0;
}
