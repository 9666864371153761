#pragma once

#include "engine/insert/WriteConnections.h"
#include "engine/model/ConversionPage.h"
#include "engine/model/UrlRewrite.h"
#include "engine/model/WriteMode.h"
#include "engine/model/WriteReport.h"
#include "engine/source/SourceReader.h"
#include "engine/source/SourceSnapshot.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace larchway {

class ConversionLog;

/// Fills the target's metas, contents, relationships and comments tables from \a snapshot,
/// reporting kCategoriesWritten, kPostsWritten and kTagsWritten; adds the source's accounts to
/// users (after kCategoriesWritten), its attachments to contents (before kPostsWritten) and its
/// settings to options (at the end). On WriteRoad::NewTables every row goes into the new
/// tables (NewTablePrefix), made ready by CreateNewTables; on WriteRoad::OneTransaction the
/// live tables are emptied and filled in one transaction, written again from its start when
/// the server undoes it (a few attempts). Every row the server rejects gets one line in \a log
/// and the phase goes on. A failed delete ends the phase before any insert; a lost connection,
/// a full disk, a refused packet or \a cancel set ends it at the next statement with one line
/// (see WriteReport's deleteError and stopped). \a urlRewrites apply to post texts,
/// attachment paths and comment URLs. In batched mode, \a quoting (a second connection to the
/// target, see MakeBatchedChannel) escapes the rows that are rendered as they are submitted.
/// Log lines name the live tables (\a tablePrefix). \a detail hears, a few times a
/// second at most, how many of each table's rows have been reported. Library exceptions pass
/// through to the run. On WriteRoad::NewTables in batched mode, \a openSession adds sessions
/// that write the large tables at once (see MakeBatchedChannel).
WriteReport WriteTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                        const SourceSnapshot& snapshot, ConversionLog& log,
                        const ProgressFunction& progress, WriteMode mode = WriteMode::RowByRow,
                        const std::vector<UrlRewriteRule>& urlRewrites = {},
                        const std::atomic<bool>* cancel = nullptr,
                        mysqlpp::Connection* quoting = nullptr,
                        WriteRoad road = WriteRoad::OneTransaction,
                        const std::function<void(const ProgressDetail&)>& detail = {},
                        const OpenSession& openSession = {});

/// The decimal count that a post's comment-count text holds, or 0 when the text is missing
/// or is not a plain decimal number.
unsigned long long CheckedCommentCount(const CommentCountMap& counts, const std::string& postId);

/// Reads the text the way the MAX(mid) result is read: optional blanks and sign, then
/// digits; no leading number reads as 0.
long long LeadingInteger(const char* text);

} // namespace larchway
