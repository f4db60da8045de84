// The development project's XML writer over projects of N object rows must grow linearly with
// N and stay within a small multiple of what it takes xmllint to merely reformat the document
// the writer produced. Prints, for each size, the writer's time, xmllint's time on the same
// file, their ratio and the writer's growth against the previous size, as wall-clock and as
// CPU time.
//
//   devproject_xml_bench [ROWS...]      default: 5000 10000 20000
//
// The objects part's section gets ROWS object rows (existing and projected objects of both
// kinds, drawn in turn from the shipped objects dictionary with its names used twice); every
// other section table, the forest-use object sections among them, gets ROWS / 100 rows with
// dictionary keys, so that each kind of section is written as well.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/development_project_data.h"
#include "bench/xml_bench.h"
#include "core/dac/dm_fdac.h"
#include "platform/ui/services.h"
#include "reports/development_project/xml/xml_development_project.h"

namespace {

xmlbench::Result run(const QString& appDir, int rows) {
    QTemporaryDir dir;
    const QString dbFile = xmlbench::newProject(dir, appDir);
    generateDevelopmentProject(dbFile, rows);

    xmlbench::BenchServices services;
    services.folder = dir.filePath(QStringLiteral("out"));
    ui::setServices(&services);
    TdmFDac dm(nullptr, 0, appDir);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    TXmlDevelopmentProject writer(dm, 1);
    xmlbench::Result r = xmlbench::timeWriterAndXmllint(rows, [&] {
        writer.CreateXml(services.folder);
        return writer.XmlFile;
    });
    ui::setServices(nullptr);
    r.messages = services.messages;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    return xmlbench::main(argc, argv, "rows", {5000, 10000, 20000}, 500,
                          [&](int rows) { return run(appDir, rows); });
}
