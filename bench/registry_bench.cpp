// The registry file with one key of many subkeys, as an exported HKEY_CURRENT_USER grows (one
// key of 25,000 subkeys is a file of about 9 MB):
//   1. reading it (os::Registry on the file), for 6,250, 12,500 and 25,000 subkeys, in the
//      order an export lists them and shuffled (another program's file);
//   2. one change written through (the whole file written again);
//   3. looking up every subkey by a name in other letter case.
// Target: linear in the size of the file (the 25,000 case about four times the 6,250 one), and
// a 9 MB file read and written in a few seconds. Plain timed runs: the shortest of several, in
// CPU time of the thread.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/os/registry.h"

namespace {

constexpr int kRuns = 3;
const QString kParent = QStringLiteral("Software\\Classes");

double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double shortest(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const double start = cpuNow();
        run();
        best = std::min(best, cpuNow() - start);
    }
    return best;
}

QString subkeyName(int i) {
    return QStringLiteral("Forestry.Document.%1").arg(i, 6, 10, QChar(u'0'));
}

// An export of the parent key with the given number of subkeys, four values each.
QByteArray hive(int subkeys, bool shuffled) {
    std::vector<int> order(subkeys);
    for (int i = 0; i < subkeys; ++i) {
        order[i] = i;
    }
    if (shuffled) {
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    }
    QByteArray out =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Classes]\r\n";
    for (const int i : order) {
        const QByteArray name = subkeyName(i).toUtf8();
        out += "\r\n[HKEY_CURRENT_USER\\Software\\Classes\\" + name + "]\r\n";
        out += "@=\"Документ лесного хозяйства " + QByteArray::number(i) + "\"\r\n";
        out += "\"FriendlyTypeName\"=\"@C:\\\\Program Files\\\\Forestry\\\\forestry.dll,-" +
               QByteArray::number(100 + i % 50) + "\"\r\n";
        out += "\"Content Type\"=\"application/x-forestry-document\"\r\n";
        out += "\"EditFlags\"=dword:00010000\r\n";
        out +=
            "\"Shell\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
            "  16,17,18,19,1a,1b,1c,1d,1e,1f,20\r\n";
    }
    return out;
}

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.reg"));
    std::printf("%-10s %-9s %9s %9s %9s %9s\n", "subkeys", "order", "MB", "read s", "write s",
                "find s");
    double firstRead = 0;
    double lastRead = 0;
    for (const bool shuffled : {false, true}) {
        for (const int subkeys : {6250, 12500, 25000}) {
            const QByteArray bytes = hive(subkeys, shuffled);
            writeFile(file, bytes);
            const double read = shortest([&] {
                const os::Registry reg(file);
                if (reg.subKeyNames(kParent).size() != subkeys) {
                    std::fprintf(stderr, "the subkeys were not read\n");
                    std::exit(1);
                }
            });
            const double write = shortest([&] {
                os::Registry reg(file);
                reg.writeString(kParent + u'\\' + subkeyName(subkeys / 2), QStringLiteral("Seen"),
                                QStringLiteral("yes"));
            });
            const os::Registry reg(file);
            const double find = shortest([&] {
                for (int i = 0; i < subkeys; ++i) {
                    if (!reg.keyExists(kParent.toUpper() + u'\\' + subkeyName(i).toLower())) {
                        std::fprintf(stderr, "a subkey was not found\n");
                        std::exit(1);
                    }
                }
            });
            std::printf("%-10d %-9s %9.1f %9.3f %9.3f %9.3f\n", subkeys,
                        shuffled ? "shuffled" : "exported", bytes.size() / 1e6, read, write, find);
            if (!shuffled && subkeys == 6250) {
                firstRead = read;
            }
            if (!shuffled && subkeys == 25000) {
                lastRead = read;
            }
        }
    }
    std::printf("reading 25,000 subkeys against 6,250: %.1fx (linear: 4x)\n",
                firstRead > 0 ? lastRead / firstRead : 0.0);
    return 0;
}
