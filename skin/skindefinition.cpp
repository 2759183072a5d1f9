/*
 * Builds a SkinDefinition from skin.ini bytes with two readers over the same decoded text.
 * optionsValue reads the GLOBALINFO words line by line, and IniDocument supplies the section list
 * and every other key. Each value is parsed by colorOf or marginsOf, which fall back to a default
 * when parsing fails.
 */
#include "skin/skindefinition.h"

#include "core/inidocument.h"
#include "core/textcodec.h"
#include "skin/optionstext.h"

#include <QStringList>

namespace qor::skin {

namespace {

QColor colorOf(const std::optional<QString>& text) {
    if (!text)
        return {};
    // Accepts what QColor::fromString takes, such as "#ff8000"; anything else becomes the invalid
    // default colour.
    const QColor color = QColor::fromString(text->trimmed());
    return color.isValid() ? color : QColor();
}

QMargins marginsOf(const std::optional<QString>& text) {
    if (!text)
        return {};
    // "4, 2, 4, 2" gives left 4, top 2, right 4 and bottom 2 in QMargins order; three parts, a
    // non-number or a value outside 0..4096 gives zero margins.
    const QStringList parts = text->split(u',');
    if (parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 4096)
            return {};
    }
    return {values[0], values[1], values[2], values[3]};
}

} // namespace

std::optional<SkinDefinition> parseSkinDefinition(const QByteArray& iniBytes) {
    // The bytes are decoded once and the text goes to IniDocument re-encoded as UTF-8, so both
    // readers see the same characters.
    const QString text = decodeTextFile(iniBytes).text;
    const IniDocument ini = IniDocument::decode(text.toUtf8());
    if (!ini.hasSection(u"GLOBALINFO"))
        return std::nullopt;
    SkinDefinition skin;
    // The information is read as skins have always had it read, quirks and all.
    skin.author = optionsValue(text, u"GLOBALINFO", u"AUTHOR");
    skin.version = optionsValue(text, u"GLOBALINFO", u"VERSION");
    skin.description = optionsValue(text, u"GLOBALINFO", u"DESCRIPTION");
    skin.fontColor = colorOf(ini.value(u"GLOBALINFO", u"FontColor"));
    for (const QString& name : ini.sections()) {
        if (name.compare(u"GLOBALINFO", Qt::CaseInsensitive) == 0)
            continue;
        SkinSection section;
        section.image = ini.value(name, u"Image").value_or(QString()).trimmed();
        bool ok = false;
        const int states = ini.value(name, u"States").value_or(QString()).toInt(&ok);
        // A count outside 1..4, or one that is not a number, becomes 1, which also keeps
        // paintAnew's division by states defined.
        section.states = ok && states >= 1 && states <= 4 ? states : 1;
        section.margins = marginsOf(ini.value(name, u"Margins"));
        section.color = colorOf(ini.value(name, u"Color"));
        section.hotColor = colorOf(ini.value(name, u"HotColor"));
        section.fontColor = colorOf(ini.value(name, u"FontColor"));
        // Keys are upper-cased, so sections that differ only in case overwrite one another, and
        // the one met later in ini.sections() wins.
        skin.sections.insert(name.toUpper(), section);
    }
    return skin;
}

} // namespace qor::skin
