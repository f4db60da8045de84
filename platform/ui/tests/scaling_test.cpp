#include "platform/ui/scaling.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/ui/data_grid.h"

namespace {

TEST(ScaledPixels, TakesTheIntegerPartOfTheProduct) {
    struct Case {
        int pixels;
        double factor;
        int expected;
    };
    const Case cases[] = {
        {35, 1.5, 52},   {800, 1.25, 1000}, {100, 1.0, 100},   {29, 1.1, 31}, {10, 1.15, 11},
        {100, 0.29, 29}, {110, 1.1, 121},   {600, 1.75, 1050}, {0, 2.0, 0},   {7, 0.5, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::scaledPixels(c.pixels, c.factor), c.expected)
            << c.pixels << " x " << c.factor;
    }
}

// A form with a label of its own font, a panel with a child that inherits the panel's font, and
// a layout with margins.
struct Form {
    QWidget form;
    QLabel* label;
    QWidget* panel;
    QLabel* inner;
    QWidget* boxed;
    QHBoxLayout* layout;

    Form() {
        QFont base = form.font();
        base.setPointSizeF(10);
        form.setFont(base);
        form.resize(400, 300);
        label = new QLabel(QStringLiteral("Номер документа"), &form);
        label->setGeometry(10, 20, 100, 30);
        panel = new QWidget(&form);
        panel->setGeometry(0, 100, 200, 100);
        QFont big = panel->font();
        big.setPointSizeF(12);
        panel->setFont(big);
        inner = new QLabel(QStringLiteral("от"), panel);
        inner->setGeometry(4, 6, 40, 20);
        boxed = new QWidget(&form);
        boxed->setGeometry(0, 220, 300, 60);
        boxed->setFixedHeight(60);
        layout = new QHBoxLayout(boxed);
        layout->setContentsMargins(4, 6, 8, 10);
        layout->setSpacing(6);
    }
};

TEST(ScaleForm, ScalesSizesPositionsAndFontsOnce) {
    Form f;
    ui::scaleForm(&f.form, 1.5);
    EXPECT_EQ(f.form.size(), QSize(600, 450));
    EXPECT_EQ(f.label->geometry(), QRect(15, 30, 150, 45));
    EXPECT_EQ(f.inner->geometry(), QRect(6, 9, 60, 30));
    EXPECT_DOUBLE_EQ(f.form.font().pointSizeF(), 15);
    EXPECT_DOUBLE_EQ(f.label->font().pointSizeF(), 15);
    EXPECT_DOUBLE_EQ(f.panel->font().pointSizeF(), 18);
    EXPECT_DOUBLE_EQ(f.inner->font().pointSizeF(), 18);  // inherited, not scaled twice
    EXPECT_EQ(f.boxed->minimumHeight(), 90);
    EXPECT_EQ(f.boxed->maximumHeight(), 90);
    EXPECT_EQ(f.layout->contentsMargins(), QMargins(6, 9, 12, 15));
    EXPECT_EQ(f.layout->spacing(), 9);
}

TEST(ScaleForm, AFactorOfOneChangesNothing) {
    Form f;
    ui::scaleForm(&f.form, 1.0);
    EXPECT_EQ(f.form.size(), QSize(400, 300));
    EXPECT_EQ(f.label->geometry(), QRect(10, 20, 100, 30));
    EXPECT_DOUBLE_EQ(f.inner->font().pointSizeF(), 12);
    EXPECT_EQ(f.layout->contentsMargins(), QMargins(4, 6, 8, 10));
}

TEST(ScaleGrids, ReachesGridsAtAnyDepth) {
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Документы"));
    auto* scroll = new QScrollArea(page);
    auto* holder = new QWidget;
    scroll->setWidget(holder);
    auto* grid = new ui::DataGrid(holder);
    grid->setColumns({{"ID", "Nn", 35},
                      {"Doc_Name", "Наименование", 300},
                      ui::ColumnSpec("Doc_Date", "Дата", 70).asHidden()});
    auto* plain = new QTableWidget(2, 2, page);
    plain->setColumnWidth(0, 50);
    plain->setColumnWidth(1, 101);
    // Grids keep their widths when the form itself is scaled: the dialog sets them later.
    ui::scaleForm(&form, 1.5);
    EXPECT_EQ(grid->designWidth(1), 300);

    ui::scaleGrids(&form, 1.0);
    EXPECT_EQ(grid->columnWidth(0), 35);

    ui::scaleGrids(&form, 1.5);
    EXPECT_EQ(grid->columnWidth(0), 52);
    EXPECT_EQ(grid->columnWidth(1), 450);
    EXPECT_EQ(grid->designWidth(2), 105);  // a hidden column is scaled too
    grid->setColumnVisible(2, true);
    EXPECT_EQ(grid->columnWidth(2), 105);
    EXPECT_EQ(plain->columnWidth(0), 75);
    EXPECT_EQ(plain->columnWidth(1), 151);
}

}  // namespace

namespace {

// Where windows go on screens of a laptop and of a desktop monitor, the caption of a framed
// window counted in its frame.
TEST(FitIntoArea, ShrinksWhereLargerAndMovesWhereOutside) {
    const QRect laptop(0, 0, 1366, 728);       // 1366 × 768 without its 40-pixel panel
    const QRect monitor(1366, 0, 1920, 1160);  // a second screen to its right
    const QMargins frame(4, 28, 4, 4);
    struct Case {
        const char* name;
        QRect wanted;
        QRect area;
        QMargins margins;
        QSize minimumClient;
        bool centre;
        QRect expected;
    };
    const Case cases[] = {
        {"default size on a laptop, centred",
         {0, 0, 1008, 832},
         laptop,
         frame,
         {},
         true,
         {179, 0, 1008, 728}},
        {"a monitor's size on a laptop",
         {-278, -217, 1908, 1182},
         laptop,
         frame,
         {},
         true,
         {0, 0, 1366, 728}},
        {"fits: centred only", {0, 0, 808, 632}, laptop, frame, {}, true, {279, 48, 808, 632}},
        {"fits: kept where it is",
         {100, 50, 808, 632},
         laptop,
         frame,
         {},
         false,
         {100, 50, 808, 632}},
        {"off the right and the bottom",
         {1000, 600, 808, 632},
         laptop,
         frame,
         {},
         false,
         {558, 96, 808, 632}},
        {"above and left of the screen",
         {-50, -30, 808, 632},
         laptop,
         frame,
         {},
         false,
         {0, 0, 808, 632}},
        {"on the second screen",
         {0, 0, 1008, 832},
         monitor,
         frame,
         {},
         true,
         {1822, 164, 1008, 832}},
        // The about box at 200 %: no frame; taller than the screen even at its minimum, it
        // keeps its top (caption, close button) on the screen.
        {"frameless, minimum taller than the area",
         {0, 0, 1020, 976},
         laptop,
         {},
         {900, 800},
         true,
         {173, 0, 1020, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::fitIntoArea(c.wanted, c.area, c.margins, c.minimumClient, c.centre),
                  c.expected)
            << c.name;
    }
}

}  // namespace

namespace {

// A dialog larger than the screen (a lookup list at 200 %) is shrunk to the available area;
// one that fits keeps its size, and its place is left to the window system.
TEST(LimitToScreen, ShrinksOnlyWhatIsLargerThanTheScreen) {
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    QWidget fits;
    fits.resize(400, 300);
    ui::limitToScreen(&fits);
    EXPECT_EQ(fits.size(), QSize(400, 300));
    EXPECT_FALSE(fits.testAttribute(Qt::WA_Moved));
    QWidget large;
    large.resize(area.width() * 2, area.height() + 500);
    ui::limitToScreen(&large);
    EXPECT_LE(large.width(), area.width());
    EXPECT_LE(large.height(), area.height());
    EXPECT_GT(large.height(), area.height() / 2);
    EXPECT_FALSE(large.testAttribute(Qt::WA_Moved));
}

}  // namespace
