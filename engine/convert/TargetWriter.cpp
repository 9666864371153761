#include "engine/convert/TargetWriter.h"

#include "engine/base/FreedMemory.h"
#include "engine/base/HtmlEscape.h"
#include "engine/base/PostText.h"
#include "engine/base/SlugName.h"
#include "engine/base/Statements.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/StrictSession.h"
#include "engine/convert/AttachmentWriter.h"
#include "engine/convert/AuthorMap.h"
#include "engine/convert/CategoryPlan.h"
#include "engine/convert/CommentStatus.h"
#include "engine/convert/PostExcerpt.h"
#include "engine/convert/PostStatus.h"
#include "engine/convert/SiteSettingsWriter.h"
#include "engine/convert/TitleLength.h"
#include "engine/convert/UserWriter.h"
#include "engine/convert/WritePhaseGuard.h"
#include "engine/insert/InsertChannel.h"
#include "engine/insert/SlugClash.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogMessages.h"
#include "engine/model/Messages.h"
#include "engine/model/Milestones.h"
#include "engine/source/CommentTree.h"
#include "engine/source/NullAsEmpty.h"
#include "engine/target/ShadowTables.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace larchway {

namespace {
/// The width of the target's comment agent column, in characters.
constexpr std::size_t kTargetAgentLength = 150;
/// Comments sent at once: each waiting one holds a request of a few hundred bytes.
constexpr std::size_t kCommentsPerFlush = 50000;

/// A source value's text, empty for NULL, without a copy.
std::string_view TextView(const SourceValue& value)
{
    return value.is_null() ? std::string_view() : std::string_view(value.data(), value.length());
}
} // namespace

unsigned long long CheckedCommentCount(const CommentCountMap& counts, const std::string& postId)
{
    const auto found = counts.find(postId);
    if (found == counts.end() || found->second.size() > 20 || !IsDecimal(found->second))
        return 0;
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
    WriteState(const std::string& prefix, ConversionLog& log, WriteReport& report,
               const std::atomic<bool>* cancel,
               const std::function<void(const ProgressDetail&)>& detail,
               const std::array<std::size_t, kTargetTableCount>& totals)
        : prefix_(prefix), log_(log), report_(report), cancel_(cancel), detail_(detail),
          totals_(totals)
    {
    }

    void CheckPoint() override
    {
        if (cancel_ && cancel_->load())
            throw WritePhaseStop(StopCause::Interrupted, std::string());
    }

    void Succeeded(const InsertRequest& request) override
    {
        ++report_[request.table].written;
        Tick(request.table);
        const RowFacts& facts = request.facts;
        if (!facts.writtenLine.empty())
            log_.Write(facts.writtenLine);
        if (!facts.categoryId.empty())
            writtenCategories_.insert(facts.categoryId);
        if (facts.heldComment)
            ++report_.adjustments.commentsHeld;
        if (request.table != TargetTable::Contents)
            return;
        writtenPosts_.insert(request.postId);
        if (facts.privatePost)
            privatePosts_.insert(request.postId);
        if (facts.slugNumber > 0) {
            ++report_.adjustments.slugsRenamed;
            log_.Write(
                FormatText(message::kLogSlugRenamed, {request.postId, facts.slug,
                                                      NumberedSlug(facts.slug, facts.slugNumber)}));
        }
        if (facts.passwordTooLong) {
            ++report_.adjustments.postsKeptAsDrafts;
            log_.Write(FormatText(message::kLogPasswordTooLong,
                                  {request.postId, std::to_string(kTargetPasswordLength)}));
        }
    }

    void Failed(const InsertRequest& request, const std::string& error) override
    {
        ++report_[request.table].failed;
        Tick(request.table);
        log_.Write(FormatText(request.failureFormat, {prefix_, error}));
    }

    void Skipped(const InsertRequest& request) override
    {
        ++report_[request.table].skipped;
        Tick(request.table);
        log_.Write(request.skipLine);
    }

    void AddTime(TargetTable table, double seconds) override { report_[table].seconds += seconds; }

    void Submitted(TargetTable table) { ++report_[table].read; }

    bool PostWasWritten(const std::string& postId) const
    {
        return writtenPosts_.count(postId) != 0;
    }
    bool PostIsPrivate(const std::string& postId) const { return privatePosts_.count(postId) != 0; }
    bool CategoryWasWritten(const std::string& categoryId) const
    {
        return writtenCategories_.count(categoryId) != 0;
    }

    /// The step now under way leads to \a milestone.
    void StepTowards(int milestone) { stepMilestone_ = milestone; }

private:
    /// Tells how far the table is, at its last row and otherwise a few times a second.
    void Tick(TargetTable table)
    {
        if (!detail_)
            return;
        const TableReport& rows = report_[table];
        const std::size_t done = rows.written + rows.failed + rows.skipped;
        const std::size_t total = std::max(done, totals_[static_cast<std::size_t>(table)]);
        const auto now = std::chrono::steady_clock::now();
        if (done != total && now - lastDetail_ < std::chrono::milliseconds(200))
            return;
        lastDetail_ = now;
        detail_(ProgressDetail{stepMilestone_, message::kWritingTableStep,
                               prefix_ + TargetTableName(table), done, total});
    }

    const std::string& prefix_;
    ConversionLog& log_;
    WriteReport& report_;
    const std::atomic<bool>* cancel_;
    const std::function<void(const ProgressDetail&)>& detail_;
    const std::array<std::size_t, kTargetTableCount> totals_;
    std::chrono::steady_clock::time_point lastDetail_{};
    /// The milestone the step under way leads to: rows of any table written in it (a post's
    /// category link, say) move the progress towards that one.
    int stepMilestone_ = kCategoriesWritten;
    std::unordered_set<std::string> writtenPosts_;
    std::unordered_set<std::string> privatePosts_;
    std::unordered_set<std::string> writtenCategories_;
};

class TargetWriter final : private RowValues
{
public:
    TargetWriter(mysqlpp::Connection& connection, const std::string& prefix,
                 const SourceSnapshot& snapshot, ConversionLog& log,
                 const ProgressFunction& progress, WriteMode mode,
                 const std::vector<UrlRewriteRule>& urlRewrites, const std::atomic<bool>* cancel,
                 mysqlpp::Connection* quoting, WriteRoad road,
                 const std::function<void(const ProgressDetail&)>& detail,
                 const OpenSession& openSession)
        : connection_(connection), query_(connection.query()), prefix_(prefix),
          writePrefix_(road == WriteRoad::NewTables ? NewTablePrefix(prefix) : prefix), road_(road),
          snapshot_(snapshot), log_(log), progress_(progress), authors_(snapshot.site),
          rewriter_(urlRewrites),
          state_(prefix, log, report_, cancel, detail, ExpectedRows(snapshot)),
          channel_(
              mode == WriteMode::Batched
                  ? MakeBatchedChannel(connection, quoting, query_, writePrefix_, state_,
                                       road == WriteRoad::OneTransaction,
                                       road == WriteRoad::NewTables ? openSession : OpenSession())
                  : MakeRowByRowChannel(query_, writePrefix_, state_,
                                        road == WriteRoad::OneTransaction))
    {
    }

    WriteReport Run()
    {
        try {
            state_.CheckPoint();
            if (const Outcome<> strict = MakeSessionStrict(query_); !strict)
                log_.Write(FormatText(message::kLogStrictModeFailed, {strict.Error()}));
            nothingKeptOnStop_ =
                road_ == WriteRoad::NewTables || TablesAreTransactional(query_, prefix_);
            if (road_ == WriteRoad::NewTables)
                WriteAll();
            else
                WriteAllInOneTransaction();
        } catch (const WholeTransactionUndone& undone) {
            RunInWritePhase(query_, sql::kRollback);
            undone_ = undone.serverText;
        } catch (const WritePhaseStop& stop) {
            RecordStop(stop, query_, snapshot_, report_, log_, nothingKeptOnStop_);
        }
        return report_;
    }

    /// The server's error when it undid the one transaction, empty otherwise.
    const std::string& Undone() const { return undone_; }

private:
    /// The deletes and every row in one transaction: none of it is seen before the commit.
    void WriteAllInOneTransaction()
    {
        RunInWritePhase(query_, sql::kStartTransaction);
        if (!DeleteTargetRows(query_, prefix_, report_, log_, false)) {
            RunInWritePhase(query_, sql::kRollback);
            return;
        }
        WriteAll();
        state_.CheckPoint();
        RunInWritePhase(query_, sql::kCommit);
        if (query_.errnum() != 0) {
            if (ClassifyServerError(static_cast<unsigned int>(query_.errnum())) ==
                ErrorKind::TransactionRolledBack)
                throw WholeTransactionUndone(query_.error());
            throw WritePhaseStop(StopCause::ServerError, query_.error());
        }
    }

    void WriteAll()
    {
        state_.StepTowards(kCategoriesWritten);
        WriteCategories();
        progress_(kCategoriesWritten);
        state_.StepTowards(kPostsWritten);

        // Posts and comments name their authors, so the accounts go first.
        report_[TargetTable::Users] =
            WriteUsers(connection_, writePrefix_, snapshot_.site, authors_, log_);

        const std::vector<bool> anyOrder = PostsOfAnyOrder();
        for (std::size_t i = 0; i < snapshot_.postRows.size(); ++i) {
            InsertRequest post = ContentInsert(snapshot_.postRows[i], i);
            post.anyOrder = anyOrder[i];
            Submit(std::move(post));
        }
        channel_->Flush();
        // A link only for a post that is there; the post's own line tells why it is not.
        for (const PostRow& post : snapshot_.postRows) {
            if (HasCategory(post) && state_.PostWasWritten(ValueText(post[column::kGid])))
                Submit(CategoryLink(post));
        }
        channel_->Flush();
        UploadUses uploads;
        for (const PostRow& post : snapshot_.postRows) {
            const std::string postId = ValueText(post[column::kGid]);
            if (!state_.PostWasWritten(postId))
                continue;
            uploads.AddPost(postId, TextView(post[column::kContent]));
            const std::string_view excerpt = ExcerptField(post, snapshot_.layout.generation);
            if (!excerpt.empty())
                Submit(ExcerptInsert(postId, excerpt));
        }
        for (InsertRequest& attachment : AttachmentInserts(
                 snapshot_.site, FirstAttachmentCid(),
                 [this](const std::string& postId) { return state_.PostWasWritten(postId); },
                 uploads, authors_, rewriter_))
            Submit(std::move(attachment));
        channel_->Flush();
        progress_(kPostsWritten);
        state_.StepTowards(kTagsWritten);

        // Above every id a category had in the source too, so that a link to a category that
        // did not reach the target can never point at a tag.
        long long nextTagMid =
            std::max(FirstTagMid(), HighestCategoryId(snapshot_.categoryRows) + 1);
        report_.firstTagMid = nextTagMid;
        UniqueSlugs tagSlugs;
        // The target's editor finds a tag by its name, so tags named alike become one.
        std::map<std::string, long long> tagMids;
        std::map<long long, std::set<std::string>> linked;
        // Logged after the tags' own lines, so that both write modes write the same log.
        std::vector<std::string> mergedLines;
        for (const TagRecord& tag : snapshot_.tagRecords) {
            const std::string source = TextOrEmpty(tag.tagName);
            const std::string name = TargetTagName(source);
            const auto [named, isNew] = tagMids.emplace(name, nextTagMid);
            const long long mid = named->second;
            if (isNew) {
                Submit(TagInsert(source, name, mid, tagSlugs));
                // Every tag uses up its id, whether or not its insert worked, so that its
                // links always carry the id its own insert used.
                ++nextTagMid;
            } else {
                ++report_.adjustments.tagsMerged;
                mergedLines.push_back(FormatText(message::kLogTagMerged, {source, name}));
            }
            for (const mysqlpp::String& postId : tag.postIds) {
                const std::string id = ValueText(postId);
                if (!state_.PostWasWritten(id)) {
                    ++report_.adjustments.tagLinksDropped;
                    continue;
                }
                if (linked[mid].insert(id).second)
                    Submit(RelationshipInsert(postId, mysqlpp::SQLTypeAdapter(mid)));
            }
        }
        channel_->Flush();
        for (const std::string& line : mergedLines)
            log_.Write(line);
        ExecuteOrLog(RecountStatement(), message::kLogRecountFailed);
        progress_(kTagsWritten);
        state_.StepTowards(kDone);

        // In parts, so that only one part's rows wait for their outcome at a time.
        for (std::size_t i = 0; i < snapshot_.commentRows.size(); ++i) {
            Submit(CommentInsert(snapshot_.commentRows[i], i));
            if ((i + 1) % kCommentsPerFlush == 0)
                channel_->Flush();
        }
        channel_->Flush();

        report_[TargetTable::Options] =
            WriteSiteSettings(connection_, writePrefix_, snapshot_.site, log_, std::time(nullptr));
        rewriter_.WriteLog(log_);
    }

    /// Runs a statement whose failure costs no row: one line in the log, and the phase goes
    /// on unless the error ends it. With \a parameters the statement is a template.
    void ExecuteOrLog(const std::string& statement, const char* failureFormat,
                      mysqlpp::SQLQueryParms* parameters = nullptr)
    {
        query_.reset();
        query_ << statement;
        if (parameters) {
            query_.parse();
            query_.execute(*parameters);
        } else {
            query_.execute();
        }
        StopIfPhaseEnds(query_);
        const std::string error = query_.error();
        query_.reset();
        if (!error.empty())
            log_.Write(FormatText(failureFormat, {prefix_, error}));
    }

    /// The categories with their slugs and tree. A category whose parent did not reach the
    /// target is made a top-level one afterwards.
    void WriteCategories()
    {
        const std::vector<CategoryPlacement> plan = PlanCategories(snapshot_.categoryRows);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const CategoryRow& category = snapshot_.categoryRows[i];
            InsertRequest request = CategoryInsert(category, plan[i]);
            const std::string id = ValueText(category[column::kSid]);
            if (!plan[i].aliasTaken.empty())
                request.facts.writtenLine += FormatText(message::kLogCategorySlugRenamed,
                                                        {id, plan[i].aliasTaken, plan[i].slug});
            if (plan[i].descriptionCut)
                request.facts.writtenLine += FormatText(
                    message::kLogDescriptionCut, {id, std::to_string(kTargetDescriptionLength)});
            Submit(std::move(request));
        }
        channel_->Flush();
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const std::string category = ValueText(snapshot_.categoryRows[i][column::kSid]);
            if (plan[i].parent == "0" || !state_.CategoryWasWritten(category) ||
                state_.CategoryWasWritten(plan[i].parent))
                continue;
            mysqlpp::SQLQueryParms parameters;
            parameters << writePrefix_.c_str() << category;
            ExecuteOrLog(sql::kClearCategoryParent, message::kLogParentFailed, &parameters);
        }
    }

    void Submit(InsertRequest request)
    {
        state_.Submitted(request.table);
        channel_->Submit(std::move(request));
    }

    /// Where the posts may go over several sessions: which of them take their slug whatever
    /// the order, so that only the others must go in the source's order.
    std::vector<bool> PostsOfAnyOrder()
    {
        const std::size_t count = snapshot_.postRows.size();
        if (!channel_->MayUseSeveralSessions(count))
            return std::vector<bool>(count, false);
        std::vector<std::string> slugs;
        slugs.reserve(count);
        for (const PostRow& post : snapshot_.postRows)
            slugs.push_back(RequestedSlug(post));
        std::vector<bool> anyOrder =
            SlugsThatMayClash(query_, writePrefix_ + TargetTableName(TargetTable::Contents), slugs);
        anyOrder.flip();
        return anyOrder;
    }

    /// The statement that sets each category's and tag's count of published posts. In new
    /// tables the contents hold only the posts and attachments written here, so the published
    /// posts are known, and their rows, the bulk of the target, need not be read again.
    std::string RecountStatement()
    {
        std::string published;
        bool known = road_ == WriteRoad::NewTables;
        for (std::size_t i = 0; known && i < snapshot_.postRows.size(); ++i) {
            const PostRow& post = snapshot_.postRows[i];
            const std::string cid = ValueText(post[column::kGid]);
            if (!state_.PostWasWritten(cid))
                continue;
            const PostPlacement placement = PlacePost(post);
            if (placement.type != "post" || placement.status != "publish")
                continue;
            // Ids as the source's integer column gives them; anything else is left to the server.
            known = !cid.empty() && cid.size() <= 20 && IsDecimal(cid);
            if (!published.empty())
                published += ',';
            published += cid;
        }
        std::string byJoin =
            FormatText(sql::kRecountMetas, {writePrefix_, writePrefix_, writePrefix_});
        if (!known)
            return byJoin;
        std::string byIds =
            FormatText(sql::kRecountMetasOfPosts,
                       {writePrefix_, writePrefix_, published.empty() ? "NULL" : published});
        // A blog of millions of posts makes a list above the server's packet limit.
        return byIds.size() + 1 > MaxAllowedPacket(query_) ? byJoin : byIds;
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
        query_ << FormatText(sql::kSelectMaxMid, {writePrefix_});
        const mysqlpp::StoreQueryResult maximum = query_.store();
        if (maximum.num_rows() == 0) {
            StopIfPhaseEnds(query_);
            // Without a maximum the tags start at 1; the line tells why their ids may clash.
            report_.maxMidFailed = true;
            log_.Write(FormatText(message::kLogMaxMidFailed, {prefix_, query_.error()}));
            return 1;
        }
        // A NULL maximum (no categories) comes as the text "NULL" and reads as 0.
        return LeadingInteger(maximum[0][0].c_str()) + 1;
    }

    /// A request whose values are set next, or made as it is sent (\a lazyRow: its source
    /// row).
    InsertRequest Request(const sql::InsertTemplate& statement, TargetTable table,
                          const char* failureFormat,
                          std::optional<std::size_t> lazyRow = std::nullopt)
    {
        InsertRequest request;
        request.statement = &statement;
        request.table = table;
        request.failureFormat = failureFormat;
        if (lazyRow) {
            request.lazyValues = this;
            request.sourceRow = *lazyRow;
        }
        return request;
    }

    InsertRequest CategoryInsert(const CategoryRow& category, const CategoryPlacement& placement)
    {
        InsertRequest request =
            Request(sql::kInsertCategory, TargetTable::Metas, message::kLogMetasFailed);
        const std::string& description = placement.description;
        request.facts.categoryId = ValueText(category[column::kSid]);
        const std::string source = TextOrEmpty(category[column::kSortName]);
        const std::string name = FormSafeText(source);
        if (name != source)
            request.facts.writtenLine = FormatText(message::kLogCategoryNameMadeSafe,
                                                   {request.facts.categoryId, source, name});
        InsertValues& values = request.values;
        values.Source(sql::category::kMid, category[column::kSid]);
        values.Text(sql::category::kName, name);
        values.Text(sql::category::kSlug, placement.slug);
        values.NullIfEmpty(sql::category::kDescription, description);
        if (category[column::kCategoryOrder].is_null())
            values.Text(sql::category::kOrder, "0");
        else
            values.Source(sql::category::kOrder, category[column::kCategoryOrder]);
        values.Text(sql::category::kParent, placement.parent);
        return request;
    }

    InsertRequest CategoryLink(const PostRow& post)
    {
        const mysqlpp::String& category = post[column::kSortId];
        if (state_.CategoryWasWritten(ValueText(category)))
            return RelationshipInsert(post[column::kGid], category);
        InsertRequest request = Request(sql::kInsertRelationship, TargetTable::Relationships,
                                        message::kLogRelationshipsFailed);
        ++report_.adjustments.categoryLinksDropped;
        request.skipLine =
            FormatText(message::kLogCategoryLinkDropped,
                       {ValueText(post[column::kGid]), ValueText(category), prefix_});
        return request;
    }

    InsertRequest ContentInsert(const PostRow& post, std::size_t index)
    {
        InsertRequest request =
            Request(sql::kInsertContent, TargetTable::Contents, message::kLogContentsFailed, index);
        request.postId = ValueText(post[column::kGid]);
        const PostPlacement placement = PlacePost(post);
        request.facts.privatePost = placement.IsPrivate();
        request.facts.passwordTooLong = placement.passwordTooLong;
        // A taken slug is not a lost post: the server's unique key says when to try SLUG-N.
        request.facts.slug = RequestedSlug(post);
        request.retry = &slugRetry_;
        return request;
    }

    /// The values of a post, made each time the post is sent: its text is the bulk of the
    /// source, and is held once, in the snapshot.
    void FillContent(const PostRow& post, InsertRequest& request, bool first)
    {
        const PostPlacement placement = PlacePost(post);
        // The comments of a post that visitors cannot see are all held, so none is counted.
        const unsigned long long comments =
            placement.IsPrivate() ? 0
                                  : CheckedCommentCount(snapshot_.commentCounts, request.postId);
        const RowFacts& facts = request.facts;
        InsertValues& values = request.values;
        values.Source(sql::content::kCid, post[column::kGid]);
        values.Text(sql::content::kTitle, WrittenTitle(post, request.facts));
        // The slug asked for, or the SLUG-N that a taken slug led to.
        if (facts.slugNumber == 0)
            values.Text(sql::content::kSlug, facts.slug);
        else
            values.Text(sql::content::kSlug, NumberedSlug(facts.slug, facts.slugNumber));
        values.Source(sql::content::kCreated, post[column::kDate]);
        values.Text(sql::content::kText,
                    TargetPostText(rewriter_.RewriteText(TextView(post[column::kContent]), first),
                                   snapshot_.layout.generation));
        values.Text(sql::content::kType, placement.type);
        values.Number(sql::content::kCommentsNum, std::to_string(comments));
        values.Text(sql::content::kAllowComment,
                    commentsOpen_ && post[column::kAllowRemark].compare("y") == 0 ? "1" : "0");
        values.Text(sql::content::kStatus, placement.status);
        values.NullIfEmpty(sql::content::kPassword, placement.password);
        values.Text(sql::content::kAuthorId, authors_.PostAuthor(request.postId));
    }

    void Fill(InsertRequest& request, bool first) override
    {
        if (request.table == TargetTable::Contents)
            FillContent(snapshot_.postRows[request.sourceRow], request, first);
        else
            FillComment(snapshot_.commentRows[request.sourceRow], request, first);
    }

    /// The post's own excerpt as its custom field, its addresses rewritten as in the text.
    InsertRequest ExcerptInsert(const std::string& postId, std::string_view excerpt)
    {
        InsertRequest request =
            Request(sql::kInsertTextField, TargetTable::Fields, message::kLogFieldsFailed);
        request.values.Text(sql::field::kCid, postId);
        request.values.Text(sql::field::kName, kExcerptFieldName);
        request.values.Text(sql::field::kText, rewriter_.RewriteText(excerpt));
        return request;
    }

    InsertRequest RelationshipInsert(const mysqlpp::SQLTypeAdapter& cid,
                                     const mysqlpp::SQLTypeAdapter& mid)
    {
        InsertRequest request = Request(sql::kInsertRelationship, TargetTable::Relationships,
                                        message::kLogRelationshipsFailed);
        request.values.Source(sql::relationship::kCid, cid);
        request.values.Source(sql::relationship::kMid, mid);
        return request;
    }

    /// A tag named \a name in the target (\a source: its name in the source).
    InsertRequest TagInsert(const std::string& source, const std::string& name, long long mid,
                            UniqueSlugs& slugs)
    {
        InsertRequest request =
            Request(sql::kInsertTag, TargetTable::Metas, message::kLogMetasFailed);
        const std::string slug = SlugName(name);
        if (name != source)
            request.facts.writtenLine = FormatText(message::kLogTagNameMadeSafe, {source, name});
        request.values.Number(sql::tag::kMid, std::to_string(mid));
        request.values.Text(sql::tag::kName, name);
        request.values.Text(sql::tag::kSlug,
                            slugs.Claim(slug.empty() ? std::to_string(mid) : slug));
        return request;
    }

    InsertRequest CommentInsert(const CommentRow& comment, std::size_t index)
    {
        InsertRequest request =
            Request(sql::kInsertComment, TargetTable::Comments, message::kLogCommentsFailed, index);
        const std::string postId = ValueText(comment[column::kCommentPostId]);
        // A comment whose post is not in the target breaks the target blog's recent-comments
        // list on every page, and could never be shown anyway.
        if (!state_.PostWasWritten(postId)) {
            request.skipLine =
                FormatText(message::kLogCommentSkipped,
                           {ValueText(comment[column::kCommentId]), postId, prefix_});
            return request;
        }
        request.facts.heldComment = CommentIsHeld(comment, state_.PostIsPrivate(postId));
        request.postId = postId;
        const std::string author = TextOrEmpty(comment[column::kPoster]);
        const std::string safeAuthor = FormSafeText(author);
        if (safeAuthor != author)
            request.facts.writtenLine =
                FormatText(message::kLogCommentAuthorMadeSafe,
                           {ValueText(comment[column::kCommentId]), author, safeAuthor});
        return request;
    }

    void FillComment(const CommentRow& comment, InsertRequest& request, bool first)
    {
        const std::string& postId = request.postId;
        // The browser only the current generation records, cut to the target's column.
        std::string agent = TextOrEmpty(comment[column::kCommentAgent]);
        CutToCharacters(agent, kTargetAgentLength);
        // The source stores authors and texts raw and escapes them when it prints them; the
        // target stores authors as its comment form takes them and prints them raw, and keeps
        // only its own paragraph marks in texts.
        InsertValues& values = request.values;
        values.Source(sql::comment::kCoid, comment[column::kCommentId]);
        values.Source(sql::comment::kCid, comment[column::kCommentPostId]);
        values.Source(sql::comment::kCreated, comment[column::kCommentDate]);
        values.Text(sql::comment::kAuthor, FormSafeText(TextView(comment[column::kPoster])));
        values.EmptyIfNull(sql::comment::kMail, comment[column::kMail]);
        values.Text(sql::comment::kUrl,
                    rewriter_.RewriteUrl(TextView(comment[column::kUrl]), first));
        values.EmptyIfNull(sql::comment::kIp, comment[column::kIp]);
        values.Text(sql::comment::kText, EscapeHtml(TextView(comment[column::kCommentText])));
        values.Source(sql::comment::kParent,
                      WrittenCommentParent(comment, snapshot_, request.facts));
        values.Text(sql::comment::kStatus, CommentStatusText(request.facts.heldComment));
        values.Text(sql::comment::kAuthorId,
                    authors_.CommentAuthor(ValueText(comment[column::kCommentId])));
        values.Text(sql::comment::kOwnerId, authors_.PostAuthor(postId));
        values.NullIfEmpty(sql::comment::kAgent, agent);
    }

    mysqlpp::Connection& connection_;
    mysqlpp::Query query_;
    const std::string& prefix_;
    const std::string writePrefix_; ///< the tables the rows go into
    const WriteRoad road_;
    const SourceSnapshot& snapshot_;
    ConversionLog& log_;
    const ProgressFunction& progress_;
    AuthorMap authors_;
    UrlRewriter rewriter_;
    WriteReport report_;
    WriteState state_;
    SlugClashRetry slugRetry_;
    std::unique_ptr<InsertChannel> channel_;
    const bool commentsOpen_ = CommentsOpenOnSite(snapshot_.site);
    std::string undone_;
    bool nothingKeptOnStop_ = false;
};

// How often the one transaction is written again after the server undid it.
constexpr int kTransactionAttempts = 3;

} // namespace

WriteReport WriteTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                        const SourceSnapshot& snapshot, ConversionLog& log,
                        const ProgressFunction& progress, WriteMode mode,
                        const std::vector<UrlRewriteRule>& urlRewrites,
                        const std::atomic<bool>* cancel, mysqlpp::Connection* quoting,
                        WriteRoad road, const std::function<void(const ProgressDetail&)>& detail,
                        const OpenSession& openSession)
{
    for (int attempt = 1;; ++attempt) {
        WriteReport report;
        std::string undone;
        {
            TargetWriter writer(connection, tablePrefix, snapshot, log, progress, mode, urlRewrites,
                                cancel, quoting, road, detail, openSession);
            report = writer.Run();
            undone = writer.Undone();
        }
        // The writer's sessions and builders are gone; what they freed goes back, before the
        // rest of the run reads the target again.
        ReturnFreedMemory();
        if (undone.empty())
            return report;
        if (attempt == kTransactionAttempts) {
            mysqlpp::Query query = connection.query();
            RecordStop(WritePhaseStop(StopCause::ServerError, undone), query, snapshot, report, log,
                       true);
            return report;
        }
        log.Write(
            FormatText(message::kLogTransactionUndone, {undone, std::to_string(attempt + 1)}));
    }
}

} // namespace larchway
