#include "engine/source/CommentTree.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"

#include <unordered_map>
#include <vector>

namespace larchway {

std::unordered_set<std::string> CommentsClosingLoops(const SourceRows& comments)
{
    std::unordered_map<std::string, std::string> parents;
    std::vector<std::string> order;
    order.reserve(comments.size());
    for (const CommentRow& comment : comments) {
        std::string id = ValueText(comment[column::kCommentId]);
        // A second row with the same id fails in the target; the first one's parent counts.
        if (parents.emplace(id, ValueText(comment[column::kParentId])).second)
            order.push_back(std::move(id));
    }

    // Each comment is walked once: on the path of the current walk, or done.
    enum class Walk
    {
        OnPath,
        Done,
    };
    std::unordered_map<std::string, Walk> state;
    std::unordered_set<std::string> cut;
    std::vector<std::string> path;
    for (const std::string& start : order) {
        if (state.count(start))
            continue;
        path.clear();
        for (std::string at = start;;) {
            state[at] = Walk::OnPath;
            path.push_back(at);
            const std::string& parent = parents.at(at);
            const auto known = parents.find(parent);
            if (known == parents.end())
                break; // the top (0), or a parent that is not there
            const auto seen = state.find(parent);
            if (seen != state.end()) {
                // Back on this walk's own path: the loop closes here.
                if (seen->second == Walk::OnPath)
                    cut.insert(at);
                break;
            }
            at = parent;
        }
        for (const std::string& id : path)
            state[id] = Walk::Done;
    }
    return cut;
}

void NoteOnWrite(RowFacts& facts, const std::string& line)
{
    if (facts.writtenLine.find(line) == std::string::npos)
        facts.writtenLine += line;
}

mysqlpp::SQLTypeAdapter WrittenCommentParent(const CommentRow& comment,
                                             const SourceSnapshot& snapshot, RowFacts& facts)
{
    const std::string id = ValueText(comment[column::kCommentId]);
    if (!snapshot.commentLoopsCut.count(id))
        return comment[column::kParentId];
    NoteOnWrite(facts,
                FormatText(sql::kLogCommentLoopCut, {id, ValueText(comment[column::kParentId])}));
    return mysqlpp::SQLTypeAdapter("0");
}

} // namespace larchway
