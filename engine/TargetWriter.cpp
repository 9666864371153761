#include "TargetWriter.h"

#include "AttachmentWriter.h"
#include "AuthorMap.h"
#include "ConversionLog.h"
#include "InsertChannel.h"
#include "SiteSettingsWriter.h"
#include "Statements.h"
#include "TextFormat.h"
#include "UserWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <unordered_set>

namespace larchway {

unsigned long long CheckedCommentCount(const CommentCountMap& counts, const std::string& postId)
{
    const auto found = counts.find(postId);
    if (found == counts.end() || found->second.empty() || found->second.size() > 20)
        return 0;
    for (const char c : found->second) {
        if (c < '0' || c > '9')
            return 0;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(found->second.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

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
    WriteState(const std::string& prefix, ConversionLog& log, WriteReport& report)
        : prefix_(prefix), log_(log), report_(report)
    {
    }

    void Succeeded(const InsertRequest& request) override
    {
        ++report_[request.table].written;
        if (request.table == TargetTable::Contents)
            writtenPosts_.insert(request.postId);
    }

    void Failed(const InsertRequest& request, const std::string& error) override
    {
        ++report_[request.table].failed;
        log_.Write(FormatText(request.failureFormat, {prefix_, error}));
    }

    void Skipped(const InsertRequest& request) override
    {
        ++report_[request.table].skipped;
        log_.Write(request.skipLine);
    }

    void AddTime(TargetTable table, double seconds) override { report_[table].seconds += seconds; }

    void Submitted(TargetTable table) { ++report_[table].read; }

    bool PostWasWritten(const std::string& postId) const
    {
        return writtenPosts_.count(postId) != 0;
    }

private:
    const std::string& prefix_;
    ConversionLog& log_;
    WriteReport& report_;
    std::unordered_set<std::string> writtenPosts_;
};

class TargetWriter
{
public:
    TargetWriter(mysqlpp::Connection& connection, const std::string& prefix,
                 const SourceSnapshot& snapshot, ConversionLog& log,
                 const ProgressFunction& progress, WriteMode mode,
                 const std::vector<UrlRewriteRule>& urlRewrites)
        : connection_(connection), query_(connection.query()), prefix_(prefix), snapshot_(snapshot),
          log_(log), progress_(progress), authors_(snapshot.site), rewriter_(urlRewrites),
          state_(prefix, log, report_),
          channel_(mode == WriteMode::Batched ? MakeBatchedChannel(connection, query_, state_)
                                              : MakeRowByRowChannel(query_, state_))
    {
    }

    WriteReport Run()
    {
        Execute(FormatText(sql::kDeleteMetas, {prefix_}));
        for (const CategoryRow& category : snapshot_.categoryRows)
            Submit(CategoryInsert(category));
        channel_->Flush();
        progress_(60);

        // Posts and comments name their authors, so the accounts go first.
        report_[TargetTable::Users] =
            WriteUsers(connection_, prefix_, snapshot_.site, authors_, log_);

        Execute(FormatText(sql::kDeleteContents, {prefix_}));
        Execute(FormatText(sql::kDeleteRelationships, {prefix_}));
        Execute(FormatText(sql::kDeleteComments, {prefix_}));
        for (const PostRow& post : snapshot_.postRows) {
            Submit(ContentInsert(post));
            if (HasCategory(post))
                Submit(RelationshipInsert(post[column::kGid], post[column::kSortId]));
        }
        channel_->Flush();
        for (InsertRequest& attachment : AttachmentInserts(
                 snapshot_.site, prefix_, FirstAttachmentCid(),
                 [this](const std::string& postId) { return state_.PostWasWritten(postId); },
                 authors_, rewriter_))
            Submit(std::move(attachment));
        channel_->Flush();
        progress_(80);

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

        report_[TargetTable::Options] =
            WriteSiteSettings(connection_, prefix_, snapshot_.site, log_, std::time(nullptr));
        rewriter_.WriteLog(log_);
        return report_;
    }

private:
    void Execute(const std::string& statement)
    {
        query_.reset();
        query_ << statement;
        query_.execute();
    }

    void Submit(InsertRequest request)
    {
        state_.Submitted(request.table);
        channel_->Submit(std::move(request));
    }

    /// Attachments take the ids after the highest post id, so they never meet a post.
    long long FirstAttachmentCid() const
    {
        long long highest = 0;
        for (const PostRow& post : snapshot_.postRows)
            highest = std::max(highest, LeadingInteger(post[column::kGid].c_str()));
        return highest + 1;
    }

    long long FirstTagMid()
    {
        query_.reset();
        query_ << FormatText(sql::kSelectMaxMid, {prefix_});
        const mysqlpp::StoreQueryResult maximum = query_.store();
        if (maximum.num_rows() == 0) {
            // Without a maximum the tags start at 1; the line tells why their ids may clash.
            report_.maxMidFailed = true;
            log_.Write(FormatText(sql::kLogMaxMidFailed, {prefix_, query_.error()}));
            return 1;
        }
        // A NULL maximum (no categories) comes as the text "NULL" and reads as 0.
        return LeadingInteger(maximum[0][0].c_str()) + 1;
    }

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
        request.postId = ValueText(gid);

        std::string type = post[column::kType].compare("blog") == 0 ? "post" : "page";
        // Drafts, posts awaiting review and protected posts keep their privacy.
        if (post[column::kHide].compare("y") == 0)
            type += "_draft";
        const char* status = post[column::kChecked].compare("n") == 0 ? "waiting" : "publish";
        const mysqlpp::SQLTypeAdapter passwordValue = password.compare("") == 0
                                                          ? mysqlpp::SQLTypeAdapter(mysqlpp::null)
                                                          : mysqlpp::SQLTypeAdapter(password);

        const mysqlpp::SQLTypeAdapter text =
            rewriter_.Empty()
                ? mysqlpp::SQLTypeAdapter(post[column::kContent])
                : mysqlpp::SQLTypeAdapter(rewriter_.RewriteText(ValueText(post[column::kContent])));
        request.values << gid << post[column::kTitle] << (alias.compare("") == 0 ? gid : alias)
                       << post[column::kDate] << text << mysqlpp::SQLTypeAdapter(type)
                       << mysqlpp::SQLTypeAdapter(
                              CheckedCommentCount(snapshot_.commentCounts, request.postId))
                       << (post[column::kAllowRemark].compare("y") == 0 ? "1" : "0") << status
                       << passwordValue
                       << mysqlpp::SQLTypeAdapter(authors_.PostAuthor(request.postId));
        return request;
    }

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
        request.values << mysqlpp::SQLTypeAdapter(mid) << tag.tagName << tag.tagName
                       << mysqlpp::SQLTypeAdapter(
                              static_cast<unsigned long long>(tag.postIds.size()));
        return request;
    }

    InsertRequest CommentInsert(const CommentRow& comment)
    {
        InsertRequest request =
            Request(sql::kInsertComment, TargetTable::Comments, sql::kLogCommentsFailed);
        const std::string postId = ValueText(comment[column::kCommentPostId]);
        // A comment whose post is not in the target breaks the target blog's recent-comments
        // list on every page, and could never be shown anyway.
        if (!state_.PostWasWritten(postId)) {
            request.skipLine = FormatText(
                sql::kLogCommentSkipped, {ValueText(comment[column::kCommentId]), postId, prefix_});
            return request;
        }
        request.values << comment[column::kCommentId] << comment[column::kCommentPostId]
                       << comment[column::kCommentDate] << comment[column::kPoster]
                       << comment[column::kMail] << comment[column::kUrl] << comment[column::kIp]
                       << comment[column::kCommentText] << comment[column::kParentId]
                       << mysqlpp::SQLTypeAdapter(
                              authors_.CommentAuthor(ValueText(comment[column::kCommentId])))
                       << mysqlpp::SQLTypeAdapter(authors_.PostAuthor(postId));
        return request;
    }

    mysqlpp::Connection& connection_;
    mysqlpp::Query query_;
    const std::string& prefix_;
    const SourceSnapshot& snapshot_;
    ConversionLog& log_;
    const ProgressFunction& progress_;
    AuthorMap authors_;
    UrlRewriter rewriter_;
    WriteReport report_;
    WriteState state_;
    std::unique_ptr<InsertChannel> channel_;
};

} // namespace

WriteReport WriteTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                        const SourceSnapshot& snapshot, ConversionLog& log,
                        const ProgressFunction& progress, WriteMode mode,
                        const std::vector<UrlRewriteRule>& urlRewrites)
{
    return TargetWriter(connection, tablePrefix, snapshot, log, progress, mode, urlRewrites).Run();
}

} // namespace larchway
