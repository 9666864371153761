#pragma once

#include <string>

namespace larchway {

struct InsertRequest;

/// Decides whether a row that the server rejected goes again, and changes it for that.
class RowRetry
{
public:
    virtual ~RowRetry() = default;
    /// Called after each rejected try with the server's error; true when \a request's facts
    /// have been changed and it should be sent once more, with its values made again from
    /// them (a request with a retry makes its values through RowValues).
    virtual bool Again(InsertRequest& request, unsigned errorNumber, const std::string& error) = 0;
};

/// Makes the values of a row when a channel is about to send it, so that a large row is not
/// held a second time, beside the source, while its table waits for its commit.
class RowValues
{
public:
    virtual ~RowValues() = default;
    /// Appends the row's values, the prefix first. It may be asked again for the same row (a
    /// table written again from its start); \a first is true the first time only.
    virtual void Fill(InsertRequest& request, bool first) = 0;
};

/// What the write phase must know about a row besides its values, for its bookkeeping.
struct RowFacts
{
    std::string categoryId;       ///< category rows: the category this insert writes
    bool privatePost = false;     ///< content rows: written as a draft or awaiting review
    bool passwordTooLong = false; ///< content rows: kept as a draft without its password
    bool heldComment = false;     ///< comment rows: written as waiting for approval
    std::string slug;             ///< content rows: the slug asked for
    unsigned slugNumber = 0;      ///< the N of the SLUG-N written; 0 for the slug itself
    /// Logged when the row is written, in the row's place among the outcomes, so that every
    /// write mode logs the same lines in the same order.
    std::string writtenLine;
};

} // namespace larchway
