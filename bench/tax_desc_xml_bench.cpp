// The taxation description's XML writer over projects of N taxation units must grow linearly
// with N and stay within a small multiple of what it takes xmllint to merely reformat the
// document the writer produced. Prints, for each size, the writer's time, xmllint's time on the
// same file, their ratio and the writer's growth against the previous size, as wall-clock and
// as CPU time.
//
//   tax_desc_xml_bench [UNITS...]      default: 1000 2000
//
// Each unit has two rows: a pine of the first storey and a spruce of the second, with the
// unit's characteristics and an activity, so that every block of a unit is written.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/xml_bench.h"
#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"

namespace {

// The program ends when SQLite refuses a statement.
const char* const kHeader = R"SQL(
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '05', '12/3', 'Договор аренды', '2020-01-15'),
  (2, 1, NULL, '7', 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
                      Emp_Partmonic, Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', 'Иван', 'Петров', 'Сергеевич', 'Директор', 2);
INSERT INTO TDC_Header (TdcNumber) VALUES (NULL);
UPDATE TDC_Header SET TdcNumber = '15', TdcDate = '2024-03-01', Subject_ID = '50',
  PurposeForest_ID = '2', AreaSquare = 2.5, InaccuracySquare = 0.1, AreaCutting = 2.25,
  FormCutting_ID = '1', TypeCutting_ID = '0001', Farm_ID = '3510001', Intensity = 100,
  Completeness_ID = '03', ValueCuttingOver = 210, Inspector_ID = 1, Applicant_ID = 1,
  Signer_Date = '2024-03-02', Signer_Org = 'ООО Лес', Contract_ID = 1;
UPDATE ForestLocations SET ForestryName = 'Дмитровское', ForestryNo = '50:G_01531',
  Quarter = '21', CuttingArea = '3' WHERE ID = (SELECT Location_ID FROM TDC_Header);
)SQL";

void fill(sqlite3* db, int units) {
    db::Statement st(
        db,
        QByteArrayView(
            "INSERT INTO TDC_TaxationDescriptions (TaxationNumber, TaxationSquare, CuttingSquares, "
            "Bonitet_ID, DiscriptionTree_ID, CompositionForestPlantation, TreeStorey_ID, "
            "TreeStoreyHeight, Completeness_ID, Tree_ID, Age, Height, Diameter, "
            "MarketabilityClass_ID, StockOnHectare, Stock, StockForTree, Volume, "
            "VolumeWoodCommodity, VolumeFuelWood, Undergrowth, UndergrowthAge, UndergrowthHeight, "
            "UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, "
            "ReliefDirection, LandFour_ID, Activities_ID) VALUES (?, ?, ?, '3', '100100', '7С3Е', "
            "?, "
            "?, '07', ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, '5Е5Б', 15, 2.5, 1200, 0.5, '1', '1', "
            "'2', "
            "5, '3', ?)"));
    for (int u = 1; u <= units; ++u) {
        for (int storey = 1; storey <= 2; ++storey) {
            int i = 0;
            st.bindInt64(++i, u);
            st.bindDouble(++i, 1.5 + u % 7);
            st.bindDouble(++i, 0.25 * (1 + u % 5));
            st.bindText(++i, storey == 1 ? "1" : "2");
            st.bindDouble(++i, storey == 1 ? 24 : 12.5);
            st.bindText(++i, storey == 1 ? "100100" : "100200");
            st.bindInt64(++i, 40 + u % 30 + storey);
            st.bindDouble(++i, 20 + u % 9);
            st.bindDouble(++i, 22.5 + u % 11);
            st.bindDouble(++i, 150 + u % 40);
            st.bindDouble(++i, 200.25 + u % 70);
            st.bindDouble(++i, 120 + u % 13);
            st.bindDouble(++i, 37.5 + u % 17);
            st.bindDouble(++i, 30 + u % 3);
            st.bindDouble(++i, 7.5);
            st.bindText(++i, storey == 1 ? "1" : "3");
            st.run();
            st.reset();
        }
    }
}

xmlbench::Result run(const QString& appDir, int units) {
    QTemporaryDir dir;
    const QString dbFile = xmlbench::newProject(dir, appDir);
    {
        sqlite3* raw = nullptr;
        sqlite3_open(dbFile.toUtf8().constData(), &raw);
        db::SqliteHandle file(raw);
        xmlbench::exec(file.get(), QStringLiteral("BEGIN"));
        xmlbench::exec(file.get(), QString::fromUtf8(kHeader));
        fill(file.get(), units);
        xmlbench::exec(file.get(), QStringLiteral("COMMIT"));
    }

    xmlbench::BenchServices services;
    ui::setServices(&services);
    TdmFDac dm(nullptr, 0, appDir);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    const auto header = dm.OpenSQL(QStringLiteral("Select * From TDC_Header"));
    const QString out = dir.filePath(QStringLiteral("out"));
    TXmlTaxDescCutting writer(&dm, header.get());
    xmlbench::Result r = xmlbench::timeWriterAndXmllint(units, [&] {
        if (!writer.CreateXml(out) || writer.XmlFile.isEmpty()) {
            std::fprintf(stderr, "the writer wrote nothing\n");
            std::exit(1);
        }
        return writer.XmlFile;
    });
    ui::setServices(nullptr);
    r.messages = static_cast<int>(writer.findings().messages().size());
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    return xmlbench::main(argc, argv, "units", {1000, 2000}, 50,
                          [&](int units) { return run(appDir, units); });
}
