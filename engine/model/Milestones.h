#pragma once

namespace larchway {

/// The progress positions of a run, each reported when the work before it is done. The form
/// shows them on its bar; the command line names the work that follows each.
enum Milestone : int
{
    kStarted = 0,            ///< the log is open
    kConnectingSource = 10,  ///< the source's settings passed their checks
    kCategoriesRead = 20,    ///< source categories
    kTagsRead = 30,          ///< source tags
    kSourceRead = 50,        ///< posts, comment counts, comments and the site; source closed
    kCategoriesWritten = 60, ///< target emptied, categories written
    kPostsWritten = 80,      ///< accounts, posts, pages, category links and attachments
    kTagsWritten = 90,       ///< tags, their links and the recount
    kDone = 100,             ///< comments and settings: the run completed
};

} // namespace larchway
