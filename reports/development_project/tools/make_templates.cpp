// Writes the development project's print templates (Отчеты/Ворзалин/ПОЛ_*.fr3) from the section
// catalogue: one per section and heading, and the four fixed parts (title page, its second
// sheet, introduction, general information). Run by hand when the catalogue changes:
//   forestry_pol_templates <template database> <output folder>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>

#include "core/dac/dm_fdac.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/template.h"
#include "platform/report/template_file.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/section_catalog.h"

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::HAlign;
using report::Page;
using report::Report;

// Height of one text line in report units; bands add 1 to it so that a cell placed at y 0.5 has
// half a unit of space above and below.
constexpr double kLine = 4.5;

// Cell text uses bracket expressions such as [dataset.field] and [SUM(...)], so each '[' is
// doubled to print a fixed text as written; e.g. "a[1]" becomes "a[[1]". Only '[' is doubled, ']'
// is left as it is.
QString literal(const QString& s) {
    QString out = s;
    return out.replace(QLatin1Char('['), QStringLiteral("[["));
}

// Frameless, top-aligned, stretching cell for titles, labels and free text; the defaults give
// 9-point, regular, left-aligned text.
CellStyle textStyle(double size = 9, bool bold = false, HAlign align = HAlign::Left) {
    CellStyle s;
    s.font.size = size;
    s.font.bold = bold;
    s.align = align;
    s.valign = report::VAlign::Top;
    s.stretch = true;
    return s;
}

// Framed 7-point stretching cell shared by grid headers, data rows and footers; centred unless
// told otherwise, and the vertical alignment is left at the CellStyle default.
CellStyle tableStyle(bool bold, HAlign align = HAlign::Center) {
    CellStyle s;
    s.font.size = 7;
    s.font.bold = bold;
    s.align = align;
    s.frames = report::frame::All;
    s.stretch = true;
    return s;
}

// One bold centred cell, 6 high and 1 below the band's top, across the whole width of a band 8
// high named "Title"; the text goes through literal, so brackets print as written.
Band titleBand(const QString& text, double width, double size = 11) {
    Band b;
    b.name = QStringLiteral("Title");
    b.height = 8;
    b.add(QRectF(0, 1, width, 6), literal(text), textStyle(size, true, HAlign::Center));
    return b;
}

// The section's text before (or after) its table, from the sections with content.
DataBand textBand(const QString& code, const char* field, const QString& name, double width) {
    DataBand d;
    d.dataset = QStringLiteral("frStruct");
    // Keeps only the frStruct rows whose Id_Table equals the section code; the code goes through
    // literal so a '[' in it is not read as an expression.
    d.filter.push_back({QStringLiteral("Id_Table"), literal(code)});
    d.band.name = name;
    d.band.height = kLine + 1;
    // The field name is placed inside a bracket expression, so the cell prints that frStruct
    // column of the matching row.
    d.band.add(QRectF(0, 0.5, width, kLine), QStringLiteral("[frStruct.%1]").arg(field),
               textStyle(9));
    return d;
}

// Landscape page with 10-unit margins on every side; main adds the title and the data bands.
Page sectionPage(const QString& name) {
    Page p;
    p.name = name;
    p.landscape = true;
    p.margins = QMarginsF(10, 10, 10, 10);
    return p;
}

// The table of one section query: titles, one line per row, the footers of the grid.
DataBand tableBand(const pol::SectionTable& t, const QSet<QString>& fields, double width) {
    QList<ui::ColumnSpec> columns;
    // Keeps the grid's columns in catalogue order, drops ID, and keeps a column only if the
    // section query returns its field; fields holds upper-cased names, so the comparison ignores
    // case.
    for (const ui::ColumnSpec& c : pol::GridColumnsOf(t)) {
        if (c.field != QLatin1String("ID") && fields.contains(c.field.toUpper())) {
            columns.append(c);
        }
    }
    // Scales the kept columns so that they fill width in proportion; e.g. grid widths 50 and 150
    // over 277 give 69.25 and 207.75. With no kept columns the loops do nothing, and total is
    // never divided by.
    double total = 0;
    for (const ui::ColumnSpec& c : columns) {
        total += c.width;
    }
    QList<double> widths;
    for (const ui::ColumnSpec& c : columns) {
        widths.append(width * c.width / total);
    }
    const QString ds = t.reportDataset();
    DataBand d;
    d.dataset = ds;
    Band header;
    // The table's name is appended to each band name, so several tables on one page keep distinct
    // band names.
    header.name = QStringLiteral("Header") + QLatin1String(t.name);
    header.height = 8;
    Band row;
    row.name = QStringLiteral("md") + QLatin1String(t.name);
    row.height = kLine;
    // Gets the number of footer rows from the kept columns; each temporary band collects one
    // footer row's cells across all columns.
    const int footerRows = pol::FooterRowsOf(columns);
    std::vector<Band> footers(static_cast<size_t>(footerRows));
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ui::ColumnSpec& c = columns.at(i);
        const double w = widths.at(i);
        // Removes every "- " from the column title before escaping it.
        header.add(QRectF(x, 0, w, 8),
                   literal(QString(c.title).replace(QStringLiteral("- "), QString())),
                   tableStyle(true));
        // Picker fields are left-aligned and all other fields centred; the data cell takes the
        // column's format.
        CellStyle cs =
            tableStyle(false, pol::IsPickerField(c.field) ? HAlign::Left : HAlign::Center);
        cs.format = c.format;
        row.add(QRectF(x, 0, w, kLine), QStringLiteral("[%1.%2]").arg(ds, c.field), cs);
        for (int f = 0; f < footerRows; ++f) {
            Band& fb = footers[static_cast<size_t>(f)];
            fb.height = kLine;
            QString text;
            // Only the first footer row is bold. A column with fewer footer cells than footerRows
            // still gets an empty framed cell, so the frames of every row line up.
            CellStyle fs = tableStyle(f == 0);
            if (f < c.footers.size()) {
                const ui::FooterCell& cell = c.footers.at(f);
                if (cell.kind == ui::FooterCell::Kind::Text) {
                    text = literal(cell.text);
                } else if (cell.kind == ui::FooterCell::Kind::Sum) {
                    // A Sum footer totals the footer cell's own field over the dataset, or the
                    // column's field when the cell names none; its format comes from the cell, or
                    // from the column when the cell has none.
                    text = QStringLiteral("[SUM(%1.%2)]")
                               .arg(ds, cell.field.isEmpty() ? c.field : cell.field);
                    fs.format = cell.format.isEmpty() ? c.format : cell.format;
                }
            }
            fb.add(QRectF(x, 0, w, kLine), text, fs);
        }
        // x advances by the scaled width, so the header, the row and the footer cells of a column
        // share one x and one width.
        x += w;
    }
    d.header = header;
    d.band = row;
    for (int f = 0; f < footerRows; ++f) {
        footers[static_cast<size_t>(f)].name =
            QStringLiteral("Footer%1%2").arg(QLatin1String(t.name)).arg(f);
    }
    if (footerRows > 0) {
        // Several footer rows are one band of their lines.
        Band fb;
        fb.name = QStringLiteral("Footer") + QLatin1String(t.name);
        // Stacks the footer rows into one band: each row's cells move down by kLine times the row
        // index; e.g. 3 rows give a band 13.5 high, with row 2 starting at 9.
        fb.height = kLine * footerRows;
        for (int f = 0; f < footerRows; ++f) {
            // Cells are copied by value, so moving them leaves the per-row bands unchanged;
            // stretch is turned off so that each cell keeps the kLine height at which the rows are
            // stacked.
            for (report::TextCell cell : footers[static_cast<size_t>(f)].cells) {
                cell.rect.moveTop(kLine * f);
                cell.stretch = false;
                fb.cells.push_back(cell);
            }
        }
        d.footer = fb;
    }
    return d;
}

// The file name is appended directly to folder, which main ensures ends with '/'.
void save(const Report& r, const QString& folder, const QString& part) {
    report::saveTemplate(r, folder + QStringLiteral("ПОЛ_%1.fr3").arg(part));
}

// Labelled header values, one band a line, so that a long text pushes the next line down.
void addHeaderBlock(Page& p, const QList<QPair<QString, QString>>& lines, double width,
                    double labelWidth) {
    // Each pair becomes its own frPolHdr band named mdHeader0, mdHeader1, and so on. The bold
    // 8-point label takes labelWidth, and the 9-point value takes the rest of the width.
    int n = 0;
    for (const auto& [label, field] : lines) {
        DataBand d;
        d.dataset = QStringLiteral("frPolHdr");
        d.band.name = QStringLiteral("mdHeader%1").arg(n++);
        d.band.height = kLine + 1;
        d.band.add(QRectF(0, 0.5, labelWidth, kLine), literal(label), textStyle(8, true));
        d.band.add(QRectF(labelWidth, 0.5, width - labelWidth, kLine),
                   QStringLiteral("[frPolHdr.%1]").arg(field), textStyle(9));
        p.data.push_back(d);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Returns 2 on a wrong argument count and 0 after every template is written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: forestry_pol_templates <template.db> <folder>\n");
        return 2;
    }
    const QString dbFile = QString::fromLocal8Bit(argv[1]);
    QString folder = QString::fromLocal8Bit(argv[2]);
    // A trailing '/' is added because save joins the file name directly; mkpath also creates any
    // missing parent folders.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    QDir().mkpath(folder);

    // The module is built over the template database and its connection is opened before any
    // SectionQuery call.
    TdmDevelopmentProject module(nullptr, 0, QString(), dbFile);
    module.dm->con->open(dbFile, {5000, true});
    const double width = 277;

    // Sections and headings.
    const db::ExecResult rows = module.dm->con->execute(
        QStringLiteral("Select ID, Name, Id_Row || ID_Table From d_DocumentStruct Order By ID"));
    for (const QVariantList& r : rows.rows) {
        const int id = r.value(0).toInt();
        const QString title = QStringLiteral("%1. %2").arg(id).arg(r.value(1).toString());
        const QString code = r.value(2).toString();
        Report rep;
        // The id is zero-padded to two digits, so id 7 gives ПОЛ_07 and the file ПОЛ_07.fr3; an id
        // above 99 keeps all its digits.
        rep.name = QStringLiteral("ПОЛ_%1").arg(id, 2, 10, QLatin1Char('0'));
        Page p = sectionPage(rep.name);
        // The title reads "id. Name"; ids 1, 12, 15 and 32 get a 12-point title, every other id
        // 10-point.
        p.title = titleBand(title, width, id == 1 || id == 12 || id == 15 || id == 32 ? 12 : 10);
        const QList<const pol::SectionTable*> tables = pol::TablesOfPage(id);
        bool hasGrid = false;
        for (const pol::SectionTable* t : tables) {
            hasGrid = hasGrid || t->hasGrid();
        }
        // A text page gets one frPolHdr band with one 9-point line per field listed for its id;
        // e.g. id 44 gives cells at y 0 and 5.5 in a band 11 high. An id missing from the hash
        // gives an empty list and a band 0 high.
        if (pol::IsTextPage(id)) {
            static const QHash<int, QStringList> texts = {
                {38, {"Resin_Technologies"}},
                {41, {"NonTimber_Technologies"}},
                {44, {"Food_Characteristics", "Food_Technologies"}},
                {50, {"Agri_Technologies"}},
            };
            DataBand d;
            d.dataset = QStringLiteral("frPolHdr");
            d.band.name = QStringLiteral("mdTexts");
            d.band.height = (kLine + 1) * texts.value(id).size();
            double y = 0;
            for (const QString& f : texts.value(id)) {
                d.band.add(QRectF(0, y, width, kLine), QStringLiteral("[frPolHdr.%1]").arg(f),
                           textStyle(9));
                y += kLine + 1;
            }
            p.data.push_back(d);
        } else if (hasGrid) {
            p.data.push_back(textBand(code, "BeforeTable", QStringLiteral("mdBefore"), width));
            for (const pol::SectionTable* t : tables) {
                if (!t->hasGrid()) {
                    continue;
                }
                // Each query is opened only to read its field names and is then closed; the names
                // are upper-cased to match the check in tableBand.
                db::Query* q = module.SectionQuery(*t);
                q->open();
                QSet<QString> fields;
                for (const QString& f : q->fieldNames()) {
                    fields.insert(f.toUpper());
                }
                q->close();
                DataBand table = tableBand(*t, fields, width);
                p.data.push_back(table);
            }
            p.data.push_back(textBand(code, "AfterTable", QStringLiteral("mdAfter"), width));
        }
        rep.pages.push_back(p);
        save(rep, folder, QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0')));
    }

    // The title page and its second sheet.
    {
        // The title page is a single frPolHdr band, 200 high and 190 wide, with fixed positions
        // for the authority, heading, subject, three labelled lines and the signing date.
        Report rep;
        rep.name = QStringLiteral("ПОЛ__0");
        Page p;
        p.name = rep.name;
        DataBand d;
        d.dataset = QStringLiteral("frPolHdr");
        d.band.name = QStringLiteral("mdTitle");
        d.band.height = 200;
        const double w = 190;
        d.band.add(QRectF(0, 10, w, 8), QStringLiteral("[frPolHdr.ExAuthority_Name]"),
                   textStyle(10, false, HAlign::Center));
        d.band.add(QRectF(0, 70, w, 12), QStringLiteral("ПРОЕКТ ОСВОЕНИЯ ЛЕСОВ"),
                   textStyle(18, true, HAlign::Center));
        d.band.add(QRectF(0, 86, w, 8), QStringLiteral("[frPolHdr.Subject]"),
                   textStyle(11, false, HAlign::Center));
        d.band.add(QRectF(0, 100, 60, 6), QStringLiteral("Лесопользователь:"), textStyle(10, true));
        d.band.add(QRectF(60, 100, w - 60, 6), QStringLiteral("[frPolHdr.Partner_Name]"),
                   textStyle(10));
        d.band.add(QRectF(0, 110, 60, 6), QStringLiteral("Договор:"), textStyle(10, true));
        d.band.add(QRectF(60, 110, w - 60, 6), QStringLiteral("[frPolHdr.Contract]"),
                   textStyle(10));
        d.band.add(QRectF(0, 120, 60, 6), QStringLiteral("Разработчик проекта:"),
                   textStyle(10, true));
        d.band.add(QRectF(60, 120, w - 60, 6), QStringLiteral("[frPolHdr.Developer_Name]"),
                   textStyle(10));
        d.band.add(QRectF(0, 190, w, 6), QStringLiteral("[frPolHdr.Signer_Date]"),
                   textStyle(10, false, HAlign::Center));
        p.data.push_back(d);
        rep.pages.push_back(p);
        save(rep, folder, QStringLiteral("_0"));
    }
    {
        // The second sheet has a title and seven labelled frPolHdr lines, with labels 70 wide.
        Report rep;
        rep.name = QStringLiteral("ПОЛ__1");
        Page p;
        p.name = rep.name;
        p.title = titleBand(QStringLiteral("Сведения о проекте освоения лесов"), 190);
        addHeaderBlock(
            p,
            {{QStringLiteral("Лесопользователь"), QStringLiteral("Partner_Name")},
             {QStringLiteral("Контактная информация"),
              QStringLiteral("Partner_ContactInformation")},
             {QStringLiteral("Разработчик проекта"), QStringLiteral("Developer_Name")},
             {QStringLiteral("Контактная информация"),
              QStringLiteral("Developer_ContactInformation")},
             {QStringLiteral("Организация"), QStringLiteral("Signer_Org")},
             {QStringLiteral("Дата подписания"), QStringLiteral("Signer_Date")},
             {QStringLiteral("Срок действия проекта"), QStringLiteral("ValidityPeriod")}},
            190, 70);
        rep.pages.push_back(p);
        save(rep, folder, QStringLiteral("_1"));
    }
    {
        Report rep;
        rep.name = QStringLiteral("ПОЛ__2");
        Page p;
        p.name = rep.name;
        p.title = titleBand(QStringLiteral("Введение"), 190, 12);
        DataBand d;
        // Prints one band per frPolIntro row, each showing that row's Content.
        d.dataset = QStringLiteral("frPolIntro");
        d.band.name = QStringLiteral("mdIntro");
        d.band.height = kLine + 1;
        d.band.add(QRectF(0, 0.5, 190, kLine), QStringLiteral("[frPolIntro.Content]"),
                   textStyle(10));
        p.data.push_back(d);
        rep.pages.push_back(p);
        save(rep, folder, QStringLiteral("_2"));
    }
    {
        Report rep;
        rep.name = QStringLiteral("ПОЛ__3");
        Page p;
        p.name = rep.name;
        // The general information page uses the same layout as the second sheet, with labels 95
        // wide.
        p.title = titleBand(QStringLiteral("Общие сведения"), 190, 12);
        addHeaderBlock(
            p,
            {{QStringLiteral("Субъект Российской Федерации"), QStringLiteral("Subject")},
             {QStringLiteral("Основание для предоставления лесного участка"),
              QStringLiteral("Grounds")},
             {QStringLiteral("Договор"), QStringLiteral("Contract")},
             {QStringLiteral("Номер гос. регистрации права"), QStringLiteral("Contract_RegNumber")},
             {QStringLiteral("Дата гос. регистрации права"), QStringLiteral("Contract_RegDate")},
             {QStringLiteral("Орган гос. власти"), QStringLiteral("ExAuthority_Name")},
             {QStringLiteral("Площадь лесного участка, га"), QStringLiteral("TotalArea")},
             {QStringLiteral("Срок использования, лет"), QStringLiteral("UsePeriodYears")},
             {QStringLiteral("месяцев"), QStringLiteral("UsePeriodMonths")},
             {QStringLiteral("дней"), QStringLiteral("UsePeriodDays")},
             {QStringLiteral("Год последнего лесоустройства"),
              QStringLiteral("YearForestManagement")},
             {QStringLiteral("Кадастровый номер лесного участка"),
              QStringLiteral("CadastralNumber")},
             {QStringLiteral("Местоположение лесного участка"), QStringLiteral("Position")},
             {QStringLiteral("Виды использования лесов"), QStringLiteral("UsageType")},
             {QStringLiteral("Адрес"), QStringLiteral("Address")},
             {QStringLiteral("Перечень законодательных и иных документов"),
              QStringLiteral("Regulations")},
             {QStringLiteral("Основание для внесения изменений"),
              QStringLiteral("BasisForChange")}},
            190, 95);
        rep.pages.push_back(p);
        save(rep, folder, QStringLiteral("_3"));
    }
    // The count covers only the d_DocumentStruct rows; the four fixed parts are not included.
    std::printf("%lld rows\n", static_cast<long long>(rows.rows.size()));
    return 0;
}
