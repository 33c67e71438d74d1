#pragma once
// docs/protocol.md as the tests read it: its worked examples by name, the bytes of a hex block and
// the words of a text block; and the examples about rules (the scrambled groups, the dispatcher's
// Failure texts, the kind names, the loader's memory count), made from the code.

#include "platform/remote/Wire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace protocoldoc {

struct Block {
    QString kind; // "hex", "text" or "sql"
    QString body;
};

QString documentText();
// Every block marked "<!-- worked example: NAME -->" by name.
std::map<QString, Block> documentExamples();
// The bytes of a hex block ("#" starts a note); a token that is not two hex digits fails the test.
QByteArray bytesOf(const QString& body);
QStringList wordsOf(const QString& body);

// The parameters of TBrimoRemoteMethods.ExecuteFunc, as the client's proxy knows them.
std::vector<remote::ParamInfo> executeFuncParams();

// For groups of 4, 3 and 2 characters: their bits, the bytes the server's reader makes of them and
// how many of their highest bits it refuses to find set.
QString scrambleGroups();
// What our dispatcher answers to each faulty request, as "situation -> text" lines.
QString serverFailures();
// Each parameter kind by number with the name messages give it.
QString kindNames();
// How the dataset loader counts memory, one item a line.
QString datasetMemory();

} // namespace protocoldoc
