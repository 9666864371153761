/*
 * Keeps the form's fields in a QSettings store and reads them back over a set of defaults.
 * LoadSide() and SaveSide() handle one connection group each, and LoadFormFields() and
 * SaveFormFields() add the "run" and "redirects" groups around them. The key names are written out
 * in both directions, so a key changed on one side must be changed on the other, or the value
 * silently falls back to its default. Each group is closed before the next one opens.
 */
#include "FormSettings.h"

#include "CliOptions.h"
#include "engine/model/DefaultSettings.h"

#include <QSettings>

namespace larchway::ui {

namespace {

// Every group the form writes, so that ForgetFormFields forgets them all.
constexpr const char* kGroups[] = {"source", "target", "run", "redirects"};

// The column holds the port as text, so 3306 becomes "3306". Fields not set here, such as fromFile
// and file, keep the defaults of ColumnFields.
ColumnFields ColumnOf(const ConnectionSettings& settings)
{
    ColumnFields column;
    column.host = settings.host;
    column.port = std::to_string(settings.port);
    column.user = settings.user;
    column.database = settings.database;
    column.tablePrefix = settings.tablePrefix;
    column.charset = settings.charset;
    return column;
}

// The fallback counts only when the key is missing: a text saved as empty comes back empty, so a
// field the user cleared does not regain its default.
std::string Text(QSettings& settings, const char* key, const std::string& fallback)
{
    return settings.value(QString::fromUtf8(key), QString::fromStdString(fallback))
        .toString()
        .toStdString();
}

void SetText(QSettings& settings, const char* key, const std::string& value)
{
    settings.setValue(QString::fromUtf8(key), QString::fromStdString(value));
}

// column and side come in holding the defaults, and each value is at once the fallback and the
// place for the result. Keys that were never saved therefore leave their fields unchanged.
void LoadSide(QSettings& settings, const char* group, ColumnFields& column, SideConnection& side)
{
    // Keys inside the group are relative, so "host" means "source/host". A missing endGroup()
    // would nest the next group as "source/target".
    settings.beginGroup(QString::fromUtf8(group));
    column.host = Text(settings, "host", column.host);
    column.port = Text(settings, "port", column.port);
    column.user = Text(settings, "user", column.user);
    column.database = Text(settings, "database", column.database);
    column.tablePrefix = Text(settings, "tablePrefix", column.tablePrefix);
    column.charset = Text(settings, "charset", column.charset);
    column.fromFile = settings.value(QStringLiteral("fromFile"), column.fromFile).toBool();
    column.file = Text(settings, "file", column.file);
    side.socket = Text(settings, "socket", side.socket);
    side.tls = settings.value(QStringLiteral("tls"), side.tls).toBool();
    side.tlsCa = Text(settings, "tlsCa", side.tlsCa);
    side.defaultsFile = Text(settings, "defaultsFile", side.defaultsFile);
    settings.endGroup();
}

// Writes every field that LoadSide() reads, including those still at their defaults, so a later
// change of a default does not reach a form that was saved before.
void SaveSide(QSettings& settings, const char* group, const ColumnFields& column,
              const SideConnection& side)
{
    settings.beginGroup(QString::fromUtf8(group));
    SetText(settings, "host", column.host);
    SetText(settings, "port", column.port);
    SetText(settings, "user", column.user);
    SetText(settings, "database", column.database);
    SetText(settings, "tablePrefix", column.tablePrefix);
    SetText(settings, "charset", column.charset);
    settings.setValue(QStringLiteral("fromFile"), column.fromFile);
    SetText(settings, "file", column.file);
    SetText(settings, "socket", side.socket);
    settings.setValue(QStringLiteral("tls"), side.tls);
    SetText(settings, "tlsCa", side.tlsCa);
    SetText(settings, "defaultsFile", side.defaultsFile);
    settings.endGroup();
}

} // namespace

// The state of a form with nothing saved: both connection columns from the default settings, nginx
// as the redirects format, and the rest as FormFields itself sets it.
FormFields DefaultFormFields()
{
    FormFields fields;
    fields.source = ColumnOf(DefaultSourceSettings());
    fields.target = ColumnOf(DefaultTargetSettings());
    fields.redirectsFormat = cli::kRedirectsNginx;
    return fields;
}

FormFields LoadFormFields(QSettings& settings, const FormFields& defaults)
{
    FormFields fields = defaults;
    AdvancedSettings& advanced = fields.advanced;
    // Must run outside any open group, because LoadSide() opens its own from the top level.
    LoadSide(settings, "source", fields.source, advanced.source);
    LoadSide(settings, "target", fields.target, advanced.target);
    settings.beginGroup(QStringLiteral("run"));
    // Parsed into a local list because ParseRewriteRules() clears its output first; parsing
    // straight into advanced.urlRewrites would lose the default rules on a bad line.
    std::vector<UrlRewriteRule> rules;
    std::size_t badLine = 0;
    std::string badText;
    // A kept text that no longer reads (edited by hand) leaves the defaults' rules.
    if (ParseRewriteRules(Text(settings, "urlRewrites", RewriteRulesText(advanced.urlRewrites)),
                          rules, badLine, badText))
        advanced.urlRewrites = std::move(rules);
    advanced.logFolder = Text(settings, "logFolder", advanced.logFolder);
    advanced.siteRoot = Text(settings, "siteRoot", advanced.siteRoot);
    advanced.backup = settings.value(QStringLiteral("backup"), advanced.backup).toBool();
    bool number = false;
    const unsigned int timeout =
        settings.value(QStringLiteral("connectTimeoutSeconds"), advanced.connectTimeoutSeconds)
            .toUInt(&number);
    // A text such as "abc" leaves number false, and 0 is refused as well; both keep the default.
    // There is no upper limit here, so 7200 is loaded as it stands and only the dialog's spin box
    // narrows it.
    if (number && timeout > 0)
        advanced.connectTimeoutSeconds = timeout;
    settings.endGroup();
    settings.beginGroup(QStringLiteral("redirects"));
    const std::string format = Text(settings, "format", fields.redirectsFormat);
    // Only the two known formats are taken over; anything else in the store keeps the default one.
    if (format == cli::kRedirectsNginx || format == cli::kRedirectsApache)
        fields.redirectsFormat = format;
    fields.targetUrlRewrite =
        settings.value(QStringLiteral("targetUrlRewrite"), fields.targetUrlRewrite).toBool();
    settings.endGroup();
    return fields;
}

// The counterpart of LoadFormFields(), with the same groups and keys. The rules are stored as one
// text with a line for each, the form that ParseRewriteRules() reads.
void SaveFormFields(QSettings& settings, const FormFields& fields)
{
    SaveSide(settings, "source", fields.source, fields.advanced.source);
    SaveSide(settings, "target", fields.target, fields.advanced.target);
    settings.beginGroup(QStringLiteral("run"));
    SetText(settings, "urlRewrites", RewriteRulesText(fields.advanced.urlRewrites));
    SetText(settings, "logFolder", fields.advanced.logFolder);
    SetText(settings, "siteRoot", fields.advanced.siteRoot);
    settings.setValue(QStringLiteral("backup"), fields.advanced.backup);
    settings.setValue(QStringLiteral("connectTimeoutSeconds"),
                      fields.advanced.connectTimeoutSeconds);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("redirects"));
    SetText(settings, "format", fields.redirectsFormat);
    settings.setValue(QStringLiteral("targetUrlRewrite"), fields.targetUrlRewrite);
    settings.endGroup();
    // Writes the changes out now instead of leaving them to a later automatic sync.
    settings.sync();
}

void ForgetFormFields(QSettings& settings)
{
    // Removing a group's name removes all keys below it, while keys outside these groups stay. The
    // names are taken from the top level, so no group may be open on settings when this is called.
    for (const char* group : kGroups)
        settings.remove(QString::fromUtf8(group));
    settings.sync();
}

} // namespace larchway::ui
