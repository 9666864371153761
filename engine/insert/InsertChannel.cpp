/*
 * Sends a single row and its retries, manages the values of lazily built requests, and asks the
 * server what a channel needs to know. InsertSingleRow fills the values, lets SendSingleRow render
 * and send them until the row is in or given up, then drops them. The flag valuesFilled ties these
 * steps together: it makes repeated fills and drops do nothing. The server questions share the
 * caller's query object, so each resets it first.
 */
#include "engine/insert/InsertChannel.h"

#include "engine/base/TextFormat.h"
#include "engine/insert/WritePhaseErrors.h"
#include "engine/model/LogMessages.h"

#include <cstdlib>

namespace larchway {

std::size_t MaxAllowedPacket(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kSelectMaxAllowedPacket;
    const mysqlpp::StoreQueryResult packet = query.store();
    // An empty result can also come from a failed query, so the error is looked at before the
    // default is used.
    StopIfPhaseEnds(query);
    if (packet.num_rows() == 0)
        return 16 * 1024 * 1024;
    return static_cast<std::size_t>(std::strtoull(packet[0][0].c_str(), nullptr, 10));
}

bool TableIsTransactional(mysqlpp::Query& query, const std::string& table)
{
    query.reset();
    query << sql::kSelectTableTransactional;
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << table;
    const mysqlpp::StoreQueryResult answer = query.store(parameters);
    // Clears the parsed template before StopIfPhaseEnds can throw; the error number belongs to the
    // connection and outlives the reset.
    query.reset();
    StopIfPhaseEnds(query);
    return answer.num_rows() > 0 && answer[0][0].compare("YES") == 0;
}

bool NoTransactionOpen(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kSelectInTransaction;
    const mysqlpp::StoreQueryResult open = query.store();
    StopIfPhaseEnds(query);
    // No row gives false, so an unanswered question does not pass for an undone transaction.
    return open.num_rows() > 0 && open[0][0].compare("0") == 0;
}

void FillValues(InsertRequest& request)
{
    if (request.lazyValues == nullptr || request.valuesFilled)
        return;
    // The second argument is true for the first fill only, as dropping the values leaves
    // filledBefore set.
    request.lazyValues->Fill(request, !request.filledBefore);
    request.filledBefore = true;
    request.valuesFilled = true;
}

void DropValues(InsertRequest& request)
{
    // Values without lazyValues could not be made again, so they stay.
    if (request.lazyValues == nullptr || !request.valuesFilled)
        return;
    // Clear() would keep the room for the values, a few hundred bytes for each row waiting.
    request.values = InsertValues();
    request.valuesFilled = false;
}

InsertValues TakeValues(InsertRequest& request)
{
    InsertValues values = std::move(request.values);
    // A moved-from object has no specified content, hence the fresh one.
    request.values = InsertValues();
    request.valuesFilled = false;
    return values;
}

void KeepValues(InsertRequest& request, InsertValues values)
{
    request.values = std::move(values);
    request.valuesFilled = true;
}

namespace {

Outcome<> SendSingleRow(mysqlpp::Query& query, InsertRequest& request, const std::string& prefix,
                        std::size_t packetLimit)
{
    const std::string head = HeadWithPrefix(*request.statement, prefix);
    for (;;) {
        // Rendered anew in each round, since a retry may have changed the values. With a limit of
        // 1000, a text of 999 bytes is sent and one of 1000 fails.
        const std::string text =
            SingleRowStatement(head, *request.statement, request.values, query);
        // The command byte goes into the same packet.
        if (text.size() + 1 > packetLimit)
            return Fail(FormatText(message::kRowAbovePacketLimit,
                                   {std::to_string(text.size()), std::to_string(packetLimit)}));
        query.reset();
        if (query.execute(text.data(), text.size()).rows() > 0)
            return {};
        StopIfPhaseEnds(query);
        // The request may change (a taken slug) and ask to be sent again.
        if (request.retry == nullptr ||
            !request.retry->Again(request, static_cast<unsigned int>(query.errnum()),
                                  query.error()))
            return Fail(std::string(query.error()));
        // Without the drop, valuesFilled would make FillValues return at once and the old values
        // would be sent again.
        DropValues(request);
        FillValues(request);
    }
}

} // namespace

std::string HeadWithPrefix(const sql::InsertTemplate& statement, const std::string& prefix)
{
    std::string head = statement.head;
    // Only the first %0 is replaced; a head without one is returned unchanged.
    const std::size_t at = head.find("%0");
    if (at != std::string::npos)
        head.replace(at, 2, prefix);
    return head;
}

Outcome<> InsertSingleRow(mysqlpp::Query& query, InsertRequest& request, const std::string& prefix,
                          std::size_t packetLimit)
{
    FillValues(request);
    Outcome<> inserted = SendSingleRow(query, request, prefix, packetLimit);
    DropValues(request);
    return inserted;
}

} // namespace larchway
