#include "engine/source/CommentTree.h"

#include "engine/base/TextFormat.h"
#include "engine/model/LogMessages.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace larchway {

std::unordered_set<std::string> CommentsClosingLoops(const CommentRows& comments)
{
    // Each comment is walked once: on the path of the current walk, or done. The ids view
    // the rows' own bytes, so no string is made per comment.
    enum class Walk
    {
        NotYet,
        OnPath,
        Done,
    };
    struct Node
    {
        std::string_view parent;
        Walk walk = Walk::NotYet;
    };
    std::unordered_map<std::string_view, Node> nodes;
    nodes.reserve(comments.size());
    std::vector<std::string_view> order;
    order.reserve(comments.size());
    for (const CommentRow& comment : comments) {
        const std::string_view id = ValueView(comment[column::kCommentId]);
        // A second row with the same id fails in the target; the first one's parent counts.
        if (nodes.emplace(id, Node{ValueView(comment[column::kParentId])}).second)
            order.push_back(id);
    }

    std::unordered_set<std::string> cut;
    std::vector<Node*> path;
    for (const std::string_view start : order) {
        Node* at = &nodes.at(start);
        if (at->walk != Walk::NotYet)
            continue;
        path.clear();
        for (std::string_view atId = start;;) {
            at->walk = Walk::OnPath;
            path.push_back(at);
            const auto parent = nodes.find(at->parent);
            if (parent == nodes.end())
                break; // the top (0), or a parent that is not there
            if (parent->second.walk != Walk::NotYet) {
                // Back on this walk's own path: the loop closes here.
                if (parent->second.walk == Walk::OnPath)
                    cut.emplace(atId);
                break;
            }
            atId = parent->first;
            at = &parent->second;
        }
        for (Node* node : path)
            node->walk = Walk::Done;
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
    NoteOnWrite(facts, FormatText(message::kLogCommentLoopCut,
                                  {id, ValueText(comment[column::kParentId])}));
    return mysqlpp::SQLTypeAdapter("0");
}

} // namespace larchway
