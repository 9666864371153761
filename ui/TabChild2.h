#pragma once

#include <QWidget>

/// The usage page: how to prepare the two databases, and who made the program with what.
class CTabChild2 final : public QWidget
{
    Q_OBJECT

public:
    explicit CTabChild2(QWidget* parent = nullptr);
};
