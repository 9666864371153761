/*
 * Empties the target tables and refills them from a source snapshot: categories, posts with their
 * category links, tags with their links, then comments. Each row becomes an InsertRequest that
 * passes through a batched or row-by-row channel, which reports the outcome to WriteState, keeper
 * of the counts, the log lines and the set of posts that went in. The order matters: tag ids
 * continue after the highest stored mid, and comments are checked against the set of written
 * posts, so the channel is flushed between the groups. A WritePhaseStop ends the phase early, and
 * the report gathered up to then is still returned.
 */
#include "TargetWriter.h"

#include "ConversionLog.h"
#include "InsertChannel.h"
#include "Statements.h"
#include "TextFormat.h"
#include "WritePhaseGuard.h"

#include <cerrno>
#include <cstdlib>
#include <unordered_set>

namespace larchway {

// Accepts a count made of 1 to 20 plain digits and gives 0 for a post that has none, for empty
// text and for anything else. The digit check comes first because strtoull would take "-3" and
// wrap it to a huge number. Twenty digits is the length of the largest 64-bit value, so
// "99999999999999999999" passes the length test and is then turned into 0 by the range check.
unsigned long long CheckedCommentCount(const CommentCountMap& counts, const std::string& postId)
{
    const auto found = counts.find(postId);
    if (found == counts.end() || found->second.empty() || found->second.size() > 20)
        return 0;
    for (const char c : found->second) {
        if (c < '0' || c > '9')
            return 0;
    }
    // A successful strtoull leaves errno alone, so an old ERANGE from an earlier call would turn a
    // good count into 0.
    errno = 0;
    const unsigned long long value = std::strtoull(found->second.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

// Reads the number at the start of the text and ignores what follows: "42abc" gives 42, text
// without a leading number gives 0, and so does a number out of range. The pointer must not be
// null.
long long LeadingInteger(const char* text)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

namespace {

/// The write phase's bookkeeping: log lines, the report and the posts that made it.
class WriteState final : public InsertOutcomes
{
public:
    // The prefix, log, report and cancel flag are held by reference or pointer, so they must
    // outlive this object. A null cancel means that the run cannot be interrupted through
    // CheckPoint.
    WriteState(const std::string& prefix, ConversionLog& log, WriteReport& report,
               const std::atomic<bool>* cancel)
        : prefix_(prefix), log_(log), report_(report), cancel_(cancel)
    {
    }

    // Turns a cancel request into an exception, which unwinds from any depth of the channel to the
    // catch in TargetWriter::Run.
    void CheckPoint() override
    {
        if (cancel_ && cancel_->load())
            throw WritePhaseStop(StopCause::Interrupted, std::string());
    }

    void Succeeded(const InsertRequest& request) override
    {
        ++report_[request.table].written;
        // Posts alone are remembered, since CommentInsert later asks which of them exist.
        if (request.table == TargetTable::Contents)
            writtenPosts_.insert(request.postId);
    }

    void Failed(const InsertRequest& request, const std::string& error) override
    {
        ++report_[request.table].failed;
        // The format must take the prefix first and the error second; Request stores the one that
        // suits the table.
        log_.Write(FormatText(request.failureFormat, {prefix_, error}));
    }

    void Skipped(const InsertRequest& request) override
    {
        ++report_[request.table].skipped;
        // Unlike failureFormat, skipLine is already complete when the request is built.
        log_.Write(request.skipLine);
    }

    // Times add up per table, so Metas holds those of categories and tags together.
    void AddTime(TargetTable table, double seconds) override { report_[table].seconds += seconds; }

    // Counts a row when it is handed over, before its outcome is known.
    void Submitted(TargetTable table) { ++report_[table].read; }

    bool PostWasWritten(const std::string& postId) const
    {
        return writtenPosts_.count(postId) != 0;
    }

private:
    const std::string& prefix_;
    ConversionLog& log_;
    WriteReport& report_;
    const std::atomic<bool>* cancel_;
    // Ids are compared as text. Both the post's gid and the comment's post id go through ValueText
    // before they get here.
    std::unordered_set<std::string> writtenPosts_;
};

class TargetWriter
{
public:
    TargetWriter(mysqlpp::Connection& connection, const std::string& prefix,
                 const SourceSnapshot& snapshot, ConversionLog& log,
                 const ProgressFunction& progress, WriteMode mode, const std::atomic<bool>* cancel)
        : query_(connection.query()), prefix_(prefix), snapshot_(snapshot), log_(log),
          progress_(progress), state_(prefix, log, report_, cancel),
          channel_(mode == WriteMode::Batched ? MakeBatchedChannel(connection, query_, state_)
                                              : MakeRowByRowChannel(query_, state_))
    {
    }

    WriteReport Run()
    {
        try {
            // Checked before the deletion, so a cancel that is already set leaves the target's
            // rows as they were.
            state_.CheckPoint();
            // When the deletion returns false, nothing is inserted and the report goes back as it
            // stands.
            if (DeleteTargetRows(query_, prefix_, report_, log_))
                WriteAll();
        } catch (const WritePhaseStop& stop) {
            RecordStop(stop, query_, snapshot_, report_, log_);
        }
        return report_;
    }

private:
    void WriteAll()
    {
        for (const CategoryRow& category : snapshot_.categoryRows)
            Submit(CategoryInsert(category));
        // Progress moves on after the flush, when the queued rows have been dealt with, and not
        // when they were merely submitted.
        channel_->Flush();
        progress_(60);

        for (const PostRow& post : snapshot_.postRows) {
            Submit(ContentInsert(post));
            if (HasCategory(post))
                Submit(RelationshipInsert(post[column::kGid], post[column::kSortId]));
        }
        // The flush settles which posts were written. Without it, comments could be judged against
        // an incomplete set.
        channel_->Flush();
        progress_(80);

        // Categories have been flushed by now, so the maximum includes them. If the highest mid is
        // 7, the tags get 8, 9, 10 and so on; should the insert for 9 fail, the next tag still
        // gets 10.
        long long nextTagMid = FirstTagMid();
        report_.firstTagMid = nextTagMid;
        for (const TagRecord& tag : snapshot_.tagRecords) {
            Submit(TagInsert(tag, nextTagMid));
            for (const mysqlpp::String& postId : tag.postIds)
                Submit(RelationshipInsert(postId, mysqlpp::SQLTypeAdapter(nextTagMid)));
            // Every tag uses up its id, whether or not its insert worked, so that its links
            // always carry the id its own insert used.
            ++nextTagMid;
        }
        channel_->Flush();
        progress_(90);

        for (const CommentRow& comment : snapshot_.commentRows)
            Submit(CommentInsert(comment));
        channel_->Flush();
    }

    void Submit(InsertRequest request)
    {
        state_.Submitted(request.table);
        channel_->Submit(std::move(request));
    }

    // Gives the id for the first tag, one above the highest mid in the table. A query for a
    // maximum yields a row even on an empty table, so no row at all means that the query failed.
    // StopIfPhaseEnds may then end the phase; otherwise numbering falls back to 1.
    long long FirstTagMid()
    {
        query_.reset();
        query_ << FormatText(sql::kSelectMaxMid, {prefix_});
        const mysqlpp::StoreQueryResult maximum = query_.store();
        if (maximum.num_rows() == 0) {
            StopIfPhaseEnds(query_);
            // Without a maximum the tags start at 1; the line tells why their ids may clash.
            report_.maxMidFailed = true;
            log_.Write(FormatText(sql::kLogMaxMidFailed, {prefix_, query_.error()}));
            return 1;
        }
        // A NULL maximum (no categories) comes as the text "NULL" and reads as 0.
        return LeadingInteger(maximum[0][0].c_str()) + 1;
    }

    // Starts a request with the prefix as its first value, so each builder must append the rest in
    // the order of its statement's parameters. The statement is kept by address and the format by
    // pointer; both must outlive the queued request.
    InsertRequest Request(const sql::InsertTemplate& statement, TargetTable table,
                          const char* failureFormat)
    {
        InsertRequest request;
        request.statement = &statement;
        request.table = table;
        request.failureFormat = failureFormat;
        request.values << mysqlpp::SQLTypeAdapter(prefix_.c_str());
        return request;
    }

    InsertRequest CategoryInsert(const CategoryRow& category)
    {
        InsertRequest request =
            Request(sql::kInsertCategory, TargetTable::Metas, sql::kLogMetasFailed);
        const mysqlpp::String& alias = category[column::kCategoryAlias];
        const mysqlpp::String& name = category[column::kSortName];
        // An empty alias is replaced by the category's name.
        request.values << category[column::kSid] << name << (alias.compare("") == 0 ? name : alias)
                       << category[column::kPostCount];
        return request;
    }

    InsertRequest ContentInsert(const PostRow& post)
    {
        InsertRequest request =
            Request(sql::kInsertContent, TargetTable::Contents, sql::kLogContentsFailed);
        const mysqlpp::String& gid = post[column::kGid];
        const mysqlpp::String& alias = post[column::kPostAlias];
        const mysqlpp::String& password = post[column::kPassword];
        // Kept as text for WriteState, which records it once the insert succeeds.
        request.postId = ValueText(gid);

        // The type joins two source fields: "blog" hidden with "y" becomes "post_draft", while
        // another type that is not hidden becomes "page".
        std::string type = post[column::kType].compare("blog") == 0 ? "post" : "page";
        // Drafts, posts awaiting review and protected posts keep their privacy.
        if (post[column::kHide].compare("y") == 0)
            type += "_draft";
        const char* status = post[column::kChecked].compare("n") == 0 ? "waiting" : "publish";
        // An empty password is written as NULL and not as an empty string.
        const mysqlpp::SQLTypeAdapter passwordValue = password.compare("") == 0
                                                          ? mysqlpp::SQLTypeAdapter(mysqlpp::null)
                                                          : mysqlpp::SQLTypeAdapter(password);

        // A post without an alias gets its gid in that place. The values must keep this order,
        // which is that of the statement's parameters.
        request.values << gid << post[column::kTitle] << (alias.compare("") == 0 ? gid : alias)
                       << post[column::kDate] << post[column::kContent]
                       << mysqlpp::SQLTypeAdapter(type)
                       << mysqlpp::SQLTypeAdapter(
                              CheckedCommentCount(snapshot_.commentCounts, request.postId))
                       << (post[column::kAllowRemark].compare("y") == 0 ? "1" : "0") << status
                       << passwordValue;
        return request;
    }

    // Serves both kinds of link: for a category, mid is the source's sort id; for a tag, it is the
    // id numbered by WriteAll.
    InsertRequest RelationshipInsert(const mysqlpp::SQLTypeAdapter& cid,
                                     const mysqlpp::SQLTypeAdapter& mid)
    {
        InsertRequest request = Request(sql::kInsertRelationship, TargetTable::Relationships,
                                        sql::kLogRelationshipsFailed);
        request.values << cid << mid;
        return request;
    }

    InsertRequest TagInsert(const TagRecord& tag, long long mid)
    {
        InsertRequest request = Request(sql::kInsertTag, TargetTable::Metas, sql::kLogMetasFailed);
        // The name fills both places where CategoryInsert puts name and alias. The count is the
        // number of links to be submitted, whatever becomes of their inserts.
        request.values << mysqlpp::SQLTypeAdapter(mid) << tag.tagName << tag.tagName
                       << mysqlpp::SQLTypeAdapter(
                              static_cast<unsigned long long>(tag.postIds.size()));
        return request;
    }

    // Relies on the posts having been flushed, because it decides between writing and skipping as
    // soon as it is called.
    InsertRequest CommentInsert(const CommentRow& comment)
    {
        InsertRequest request =
            Request(sql::kInsertComment, TargetTable::Comments, sql::kLogCommentsFailed);
        const std::string postId = ValueText(comment[column::kCommentPostId]);
        // A comment whose post is not in the target breaks the target blog's recent-comments
        // list on every page, and could never be shown anyway.
        if (!state_.PostWasWritten(postId)) {
            // The request goes back with the prefix as its sole value and still passes through
            // Submit, so a skipped comment counts as read too.
            request.skipLine = FormatText(
                sql::kLogCommentSkipped, {ValueText(comment[column::kCommentId]), postId, prefix_});
            return request;
        }
        request.values << comment[column::kCommentId] << comment[column::kCommentPostId]
                       << comment[column::kCommentDate] << comment[column::kPoster]
                       << comment[column::kMail] << comment[column::kUrl] << comment[column::kIp]
                       << comment[column::kCommentText] << comment[column::kParentId];
        return request;
    }

    // Members are built in the order declared here: the channel takes query_ and state_, and
    // state_ takes report_, so those three must stay above channel_.
    mysqlpp::Query query_;
    const std::string& prefix_;
    const SourceSnapshot& snapshot_;
    ConversionLog& log_;
    const ProgressFunction& progress_;
    WriteReport report_;
    WriteState state_;
    std::unique_ptr<InsertChannel> channel_;
};

} // namespace

// The writer lives for this one call, which is why it can hold its arguments by reference. A null
// cancel is allowed.
WriteReport WriteTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                        const SourceSnapshot& snapshot, ConversionLog& log,
                        const ProgressFunction& progress, WriteMode mode,
                        const std::atomic<bool>* cancel)
{
    return TargetWriter(connection, tablePrefix, snapshot, log, progress, mode, cancel).Run();
}

} // namespace larchway
