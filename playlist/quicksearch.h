#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finding entries of a list by a part of one of their fields, as the quick-search box does.
namespace qor::quicksearch {

// In the order of the search box's menu and of the SrchBy setting.
enum class Field { Tags, Artist, Title, FileName, Time, Format, Bitrate, Samplerate };
constexpr int kFieldCount = 8;

// The setting's value; anything outside the menu searches the tags.
Field fieldFromSetting(int value);

// The text of an entry that a search in that field looks at.
QString fieldText(QStringView entry, Field field);

// Index of the first entry in [from, to) whose field holds text, without regard to case by the
// locale's rules; -1 when none does or the text is empty. to < 0 means the end of the list.
qsizetype findFirst(const QList<QString>& entries, QStringView text, Field field,
                    qsizetype from = 0, qsizetype to = -1);

} // namespace qor::quicksearch
