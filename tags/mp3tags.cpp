#include "tags/mp3tags.h"

namespace qor::tags {

Mp3Tags readMp3Tags(const QString&) {
    return {};
}

SaveResult saveMp3Tags(const QString&, const SaveRequest&) {
    return SaveResult::Failed;
}

bool copyId3v1ToId3v2(const QString&) {
    return false;
}

bool copyId3v2ToId3v1(const QString&) {
    return false;
}

Summary summaryOf(const Mp3Tags&) {
    return {};
}

QStringList genreNames() {
    return {};
}

} // namespace qor::tags
