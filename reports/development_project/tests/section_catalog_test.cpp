// The section catalogue against the seed template: every section query opens, every grid column
// shows a field of its query, every picker column has its key, and the pages meet the tree.

#include "reports/development_project/section_catalog.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/tests/fixture.h"

namespace {

TEST(SectionCatalog, SeventyOneTablesOnTheirPagesWithTheSectionCodesOfTheTree) {
    const auto& tables = pol::SectionTables();
    EXPECT_EQ(tables.size(), 71u);
    QSet<QString> names;
    for (const pol::SectionTable& t : tables) {
        EXPECT_FALSE(names.contains(QLatin1String(t.name))) << t.name;
        names.insert(QLatin1String(t.name));
        EXPECT_GE(t.page, 2);
        EXPECT_LE(t.page, 91);
    }
    EXPECT_EQ(pol::TablesOfPage(27).size(), 2);
    EXPECT_EQ(QLatin1String(pol::PageGridTable(27)->name), QLatin1String("LandCat"));
    EXPECT_EQ(pol::PageGridTable(3), nullptr);
    EXPECT_EQ(pol::PageGridTable(33), nullptr);

    poltest::Project project;
    // A page with a table is a section of the tree, never a heading with sections below it.
    for (const pol::SectionTable& t : tables) {
        EXPECT_EQ(project
                      .scalar(QStringLiteral("Select Count(*) From d_DocumentStruct Where "
                                             "Parent_Id = %1")
                                  .arg(t.page))
                      .toInt(),
                  0)
            << t.name;
    }
    struct Code {
        int page;
        const char* code;
    };
    for (const Code& c :
         {Code{2, "infolistQuartersTaxationUnit"}, Code{27, "measuresreforestationPlan"},
          Code{48, "huntinglocationObject"}, Code{91, "surveyWorkcharacteristicsWork"}}) {
        EXPECT_EQ(project
                      .scalar(QStringLiteral("Select Id_Row || ID_Table From d_DocumentStruct "
                                             "Where ID = %1")
                                  .arg(c.page))
                      .toString(),
                  QLatin1String(c.code));
    }
}

TEST(SectionCatalog, EveryQueryOpensAndEveryGridColumnShowsOneOfItsFields) {
    poltest::Project project;
    TdmDevelopmentProject module(nullptr, 0, project.path(), project.dbFile());
    ASSERT_TRUE(module.dm->Connect());
    for (const pol::SectionTable& t : pol::SectionTables()) {
        db::Query* q = module.SectionQuery(t);
        ASSERT_NE(q, nullptr) << t.name;
        ASSERT_NO_THROW(q->open()) << t.name;
        EXPECT_EQ(q->field(0).name(), "ID") << t.name;
        for (const ui::ColumnSpec& c : pol::GridColumnsOf(t)) {
            // What the catalogue says its query selects, the query has.
            EXPECT_EQ(pol::SelectsField(t, c.field), q->findField(c.field) != nullptr)
                << t.name << " " << c.field.toStdString();
            // The hunting measures grid shows a year its table does not keep, in the template
            // either: no update of a project could bring it.
            if (QLatin1String(t.name) == QLatin1String("HuntMes") && c.field == "Year") {
                EXPECT_EQ(q->findField(c.field), nullptr);
                EXPECT_EQ(project
                              .scalar(QStringLiteral("Select Count(*) From "
                                                     "pragma_table_info('Pol_HuntMeasure') "
                                                     "Where name = 'Year'"))
                              .toInt(),
                          0);
                EXPECT_FALSE(pol::SelectsField(t, c.field));
                continue;
            }
            EXPECT_NE(q->findField(c.field), nullptr) << t.name << " " << c.field.toStdString();
            if (c.button) {
                EXPECT_TRUE(pol::IsPickerField(c.field));
            }
        }
        // The update statements run: a row goes in, changes and goes out again.
        ASSERT_NO_THROW(q->append()) << t.name;
        ASSERT_NO_THROW(q->post()) << t.name;
        EXPECT_EQ(q->recordCount(), 1) << t.name;
        EXPECT_GT(q->field(0).asInteger(), 0) << t.name;
        ASSERT_NO_THROW(q->remove()) << t.name;
        EXPECT_EQ(project.count(QLatin1String(t.table)), 0) << t.name;
    }
}

TEST(SectionCatalog, EveryGridEntryReadsAsFieldsOfItsQueryWithKnownFlags) {
    // The grid layouts are a small language ("Field=Title|flag|...;..." with "L" for the six
    // location columns) that nothing checks while the dialog builds its grids: an unknown flag
    // is dropped, a field the query lacks shows an empty column, a footer summing a missing
    // field shows nothing. Each entry is read here by the rules the catalogue states, and each
    // field is looked for among the columns its query returns on the seed template.
    poltest::Project project;
    TdmDevelopmentProject module(nullptr, 0, project.path(), project.dbFile());
    ASSERT_TRUE(module.dm->Connect());
    // T, R, N alone; S with an optional number format; F<field>:<format>; X<text>.
    const QRegularExpression flagRule(
        QStringLiteral("^(?:T|R|N|S(?:[0#]+(?:\\.[0#]+)?)?|F(\\w+):[0#]+(?:\\.[0#]+)?|X.+)$"));
    const QStringList location = {"Forestry", "SubForestry",  "Tract",
                                  "Quarter",  "TaxationUnit", "ObjNumber"};
    // What is known to be wrong in the catalogue and kept as the dialog has always shown it.
    const QMap<QString, QStringList> known = {
        {"HuntMes", {"Year: not among the query's columns"}},
    };
    int entries = 0;
    for (const pol::SectionTable& t : pol::SectionTables()) {
        if (!t.hasGrid()) {
            continue;
        }
        db::Query* q = module.SectionQuery(t);
        ASSERT_NE(q, nullptr) << t.name;
        ASSERT_NO_THROW(q->open()) << t.name;
        const auto returned = [q](const QString& field) { return q->findField(field) != nullptr; };
        QStringList faults;
        for (const QString& item : QString::fromUtf8(t.grid).split(QLatin1Char(';'))) {
            ++entries;
            if (item == QLatin1String("L")) {
                for (const QString& field : location) {
                    if (!returned(field)) {
                        faults << field + QStringLiteral(": not among the query's columns");
                    }
                }
                continue;
            }
            QStringList parts = item.split(QLatin1Char('|'));
            const QString head = parts.takeFirst();
            const qsizetype eq = head.indexOf(QLatin1Char('='));
            if (eq <= 0 || eq == head.size() - 1) {
                faults << item + QStringLiteral(": no Field=Title");
                continue;
            }
            const QString field = head.left(eq);
            if (!returned(field)) {
                faults << field + QStringLiteral(": not among the query's columns");
            }
            for (const QString& flag : parts) {
                const QRegularExpressionMatch m = flagRule.match(flag);
                if (!m.hasMatch()) {
                    faults << field + QStringLiteral(": unknown flag ") + flag;
                } else if (!m.captured(1).isEmpty() && !returned(m.captured(1))) {
                    faults << field + QStringLiteral(": footer sums ") + m.captured(1) +
                                  QStringLiteral(", not among the query's columns");
                }
            }
        }
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(),
                  known.value(QLatin1String(t.name)).join(QLatin1Char('\n')).toStdString())
            << t.name;
        q->close();
    }
    EXPECT_GT(entries, 300);
}

TEST(SectionCatalog, GridLayoutsFollowTheRulesOfButtonsFootersAndReadOnlyColumns) {
    const auto columns = [](const char* name) {
        return pol::GridColumnsOf(*pol::TableByName(name));
    };
    const QList<ui::ColumnSpec> list = columns("ListQTUnit");
    QStringList fields;
    for (const ui::ColumnSpec& c : list) {
        fields << c.field;
    }
    EXPECT_EQ(fields, QStringList({"ID", "Forestry", "SubForestry", "Tract", "Quarter",
                                   "TaxationUnit", "Area"}));
    EXPECT_TRUE(list[1].button);
    EXPECT_FALSE(list[4].button);

    const QList<ui::ColumnSpec> foci = columns("Foci");
    EXPECT_EQ(foci.last().field, "Measure");
    EXPECT_FALSE(foci.last().button);  // the one column of a picker name without a picker

    const QList<ui::ColumnSpec> fire = columns("FireChar");
    EXPECT_EQ(pol::FooterRowsOf(fire), 2);
    EXPECT_EQ(fire[3].footers[1].field, "Percent_1");
    EXPECT_EQ(fire[3].footers[1].format, "0.00");
    EXPECT_EQ(fire[8].field, "Area");
    EXPECT_EQ(fire[8].footers[1].text, "100%");
    EXPECT_TRUE(fire[8].readOnly);

    const QList<ui::ColumnSpec> land = columns("LandCat");
    EXPECT_EQ(land[1].footers[0].text, "Итого:");
    EXPECT_TRUE(land.last().readOnly);
    EXPECT_EQ(land[2].title, "Итого искусственное");
    EXPECT_EQ(columns("AvAnVol")[2].title, "Итого искусственное");
    EXPECT_EQ(columns("FoodVol")[3].title, "Площадь, га");
    EXPECT_EQ(columns("HuntVol").last().title, "Год прове- дения");
}

// A heading says what its column holds: the length of an object heads only a length, and the
// kind of projected works (filed as typeWork) is headed as such wherever a grid shows it, the
// plantation and nursery locations included.
TEST(SectionCatalog, AColumnIsHeadedByWhatItHolds) {
    int works = 0;
    for (const pol::SectionTable& t : pol::SectionTables()) {
        for (const ui::ColumnSpec& c : pol::GridColumnsOf(t)) {
            if (c.title.startsWith(QStringLiteral("Протяженность"))) {
                EXPECT_EQ(c.field, "Length") << t.name;
            }
            if (c.field.compare(QStringLiteral("TypeWork"), Qt::CaseInsensitive) == 0) {
                ++works;
                EXPECT_EQ(c.title, "Вид проектируемых работ") << t.name;
            }
        }
    }
    EXPECT_EQ(works, 12);
}

}  // namespace
