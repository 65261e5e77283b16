#include "core/app_shell/app_locale_scope.h"
#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/ui/ink.h"
#include "core/ui/ui_test_support.h"
#include "domain/domain_builders.h"
#include "presentation/order/menu_panel/category_chip_row.h"
#include "presentation/order/menu_panel/menu_panel_style.h"
#include "presentation/order/menu_panel/menu_product_card.h"
#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CategoryChipFit, ShowsWhatFitsAndKeepsRoomForMore)
{
    // Names of 50 px make chips of the minimum width 96; the "More" chip needs 96 + 10.
    const QList<double> five{50, 50, 50, 50, 50};
    struct Case
    {
        const char *name;
        QList<double> widths;
        double available;
        int shown;
    };
    const Case cases[] = {
        {"no categories", {}, 500, 0},
        {"all fit exactly, no More", {50, 50, 50}, 96 * 3 + 20, 3},
        {"one pixel short: More needs its room too", {50, 50, 50}, 96 * 3 + 20 - 1, 1},
        {"More reserved while categories remain", five, 500, 3},
        {"first category too wide is still shown", {400, 50}, 200, 1},
        {"a lone category wider than the row", {1000}, 100, 1},
        {"wide names count their own width", {172, 50}, 200 + 10 + 96, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittingCategoryCount(c.widths, c.available, 96), c.shown) << c.name;

    EXPECT_EQ(categoryChipWidth(10, 96), 96);
    EXPECT_EQ(categoryChipWidth(100, 84), 128);
    EXPECT_EQ(categoryChipWidth(1000, 120), 280);
}

TEST(CategoryChipRow, HiddenCategoriesGoToTheMoreMenu)
{
    CategoryChipRow row;
    QList<MenuCategoryEntity> categories;
    for (int id = 1; id <= 8; ++id)
        categories.append(MenuCategoryEntity{id, std::nullopt, {}, QStringLiteral("Cat %1").arg(id), id});
    row.setMinChipWidth(96);
    row.resize(96 * 3 + 20 + 106, 40);
    row.setCategories(categories, 7);
    row.show();
    ASSERT_EQ(row.shownCount(), 3);
    ASSERT_EQ(row.hiddenCategories().size(), 5);

    std::unique_ptr<QMenu> menu(row.buildMoreMenu());
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions.first()->text(), QStringLiteral("Cat 4"));
    EXPECT_TRUE(actions.at(3)->isChecked()); // Cat 7 is selected
    EXPECT_FALSE(actions.at(0)->isChecked());

    int tapped = 0;
    QObject::connect(&row, &CategoryChipRow::categoryTapped, [&](const MenuCategoryEntity &c) { tapped = c.id; });
    actions.at(1)->trigger();
    EXPECT_EQ(tapped, 5);

    row.resize(2000, 40);
    EXPECT_EQ(row.shownCount(), 8);
    EXPECT_TRUE(row.hiddenCategories().isEmpty());
}

TEST(MenuProductGrid, ColumnsAndTileShapeFollowTheOrderLayout)
{
    struct Case
    {
        double windowWidth;
        int gridWidth;
        int columns;
    };
    const Case cases[] = {{1440, 216, 1}, {1440, 1136, 5}, {1700, 1600, 6}, {2300, 1800, 7}, {1440, 700, 3}};
    MenuProductGrid grid;
    QAbstractItemModelTester tester(grid.productModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<MenuProductEntity> products;
    for (int id = 1; id <= 20; ++id)
        products.append(product(id, QStringLiteral("P%1").arg(id), {variant(id, 1.0, {}, true)}));
    grid.productModel()->setProducts(products);
    grid.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gridWidth);
        const OrderLayout layout = OrderLayout::fromSize(c.windowWidth, 900);
        grid.setOrderLayout(layout);
        grid.resize(c.gridWidth + grid.width() - grid.viewport()->width(), 700);
        QApplication::processEvents();
        ASSERT_EQ(grid.viewport()->width(), c.gridWidth);
        EXPECT_EQ(grid.columns(), c.columns);

        // The view really wraps after that many tiles, 14 apart, all inside the grid's width.
        const QRectF first = grid.tileRect(0);
        const QRectF lastInRow = grid.tileRect(c.columns - 1);
        const QRectF nextRow = grid.tileRect(c.columns);
        EXPECT_EQ(lastInRow.top(), first.top());
        EXPECT_NEAR(nextRow.top() - first.bottom(), 14, 1);
        EXPECT_NEAR(nextRow.left(), first.left(), 0.01);
        if (c.columns > 1) {
            EXPECT_NEAR(grid.tileRect(1).left() - first.right(), 14, 0.01);
        }
        EXPECT_LE(lastInRow.right(), c.gridWidth + 0.01);
        EXPECT_GE(lastInRow.right(), c.gridWidth - c.columns);
        EXPECT_NEAR(first.width() / first.height(), layout.gridChildAspectRatio(c.gridWidth), 0.01);

        // A tap in the gap between tiles hits no product.
        if (c.columns > 1) {
            const QPoint gap(qRound(first.right() + 7), qRound(first.center().y()));
            EXPECT_EQ(grid.rowAtTile(gap), -1);
            EXPECT_EQ(grid.rowAtTile(first.center().toPoint()), 0);
        }
    }
}

// A maximised window: the grid first laid out for 1366 wide, then the window grows to 1920 (the order
// layout and the grid's size change in either order). The new width, 1440, splits exactly into 6 cells.
// The view wraps at the new column count and the tiles fill the new width without touching, in both
// directions.
TEST(MenuProductGrid, RelaysOutWhenTheWindowGrows)
{
    QList<MenuProductEntity> products;
    for (int id = 1; id <= 30; ++id)
        products.append(product(id, QStringLiteral("P%1").arg(id), {variant(id, 1.0, {}, true)}));
    // The grid's share of the window at 1366 and at 1920 (sidebar, cart and paddings taken off).
    const int smallWidth = 950;
    const int largeWidth = 1440;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const bool layoutFirst : {true, false}) {
            const bool rtl = direction == Qt::RightToLeft;
            SCOPED_TRACE(testing::Message() << (rtl ? "rtl" : "ltr") << (layoutFirst ? ", layout first" : ", size first"));
            auto *grid = new MenuProductGrid;
            grid->productModel()->setProducts(products);
            grid->setOrderLayout(OrderLayout::fromSize(1366, 768));
            std::unique_ptr<QWidget> window = uitest::shownWindow(grid, QSize(smallWidth, 600));
            window->setLayoutDirection(direction);
            QApplication::processEvents();
            const int frame = grid->width() - grid->viewport()->width();
            const int before = grid->columns();
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->tileRect(before).top() > grid->tileRect(0).bottom(); }));

            const OrderLayout large = OrderLayout::fromSize(1920, 1080);
            if (layoutFirst)
                grid->setOrderLayout(large);
            window->resize(largeWidth + frame, 900);
            if (!layoutFirst)
                grid->setOrderLayout(large);
            const int columns = large.gridColumns(largeWidth);
            ASSERT_GT(columns, before);
            // The view lays out after a short delay: wait until the new row length shows.
            const bool wrapped = QTest::qWaitFor([&] {
                return grid->viewport()->width() == largeWidth && grid->columns() == columns
                    && grid->tileRect(columns - 1).top() == grid->tileRect(0).top()
                    && grid->tileRect(columns).top() > grid->tileRect(0).bottom();
            });
            ASSERT_TRUE(wrapped) << grid->columns() << " columns, viewport " << grid->viewport()->width() << ", tile "
                                 << grid->tileRect(columns - 1).top() << " vs " << grid->tileRect(0).top() << ", cell "
                                 << grid->gridSize().width() << ", 4th at " << grid->visualRect(grid->productModel()->index(4)).left();

            const int rows = grid->productModel()->rowCount();
            for (int a = 0; a < rows; ++a) {
                const QRectF tile = grid->tileRect(a);
                EXPECT_GE(tile.left(), -0.01) << a;
                EXPECT_LE(tile.right(), largeWidth + 0.01) << a;
                for (int b = a + 1; b < rows; ++b)
                    EXPECT_FALSE(tile.adjusted(-6, -6, 6, 6).intersects(grid->tileRect(b))) << a << " and " << b;
            }
            // The row starts at the start side and its last tile ends at the far side.
            const QRectF first = grid->tileRect(0);
            const QRectF last = grid->tileRect(columns - 1);
            if (rtl) {
                EXPECT_NEAR(first.right(), largeWidth, columns);
                EXPECT_NEAR(last.left(), 0, columns);
            } else {
                EXPECT_NEAR(first.left(), 0, columns);
                EXPECT_NEAR(last.right(), largeWidth, columns);
            }
        }
    }
}

// Small, large (whose old list is freed off the thread), shared and sole-owned lists, and empty ones,
// replaced one after another under the model tester.
TEST(MenuProductGridModel, ReplacingTheListKeepsTheModelConsistent)
{
    const auto numbered = [](int count, const QString &prefix) {
        QList<MenuProductEntity> list;
        list.reserve(count);
        for (int id = 1; id <= count; ++id) {
            MenuProductEntity p;
            p.id = id;
            p.nameEn = prefix + QString::number(id);
            list.append(p);
        }
        return list;
    };
    MenuProductGrid grid; // the view follows the model too, as on the order screen
    MenuProductGridModel &model = *grid.productModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.show();

    // "shared": the list stays held here, as the state holds it; otherwise the model is its last holder
    // when the next list replaces it.
    const QList<MenuProductEntity> kept = numbered(20000, QStringLiteral("A"));
    struct Step
    {
        int count;
        bool shared;
    };
    const Step steps[] = {{3, false}, {20000, true}, {20000, false}, {300, false}, {0, false}, {1, false}, {0, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.count);
        const QList<MenuProductEntity> list = step.shared ? kept : numbered(step.count, QStringLiteral("B"));
        model.setProducts(list);
        QApplication::processEvents();
        ASSERT_EQ(model.rowCount(), step.count);
        if (step.count > 0) {
            EXPECT_EQ(model.index(step.count - 1).data().toString(), list.last().nameEn);
        }
        EXPECT_FALSE(model.index(step.count).isValid());
    }

    // Positions in a shared list: the rows are those products in that order, and a position outside
    // the list is left out rather than read.
    model.setProducts(kept, QList<qsizetype>{19999, 0, 20000, 41, -1, 41});
    QApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("A20000"));
    EXPECT_EQ(model.productAt(1).id, 1);
    EXPECT_EQ(model.productAt(2).id, 42);
    EXPECT_EQ(model.productAt(3).id, 42);
    EXPECT_EQ(model.products().size(), 4);
}

TEST(MenuProductCard, PriceText)
{
    const auto priced = [](QList<ProductVariantEntity> variants) {
        return product(1, QStringLiteral("Item"), std::move(variants));
    };
    struct Case
    {
        const char *name;
        MenuProductEntity item;
        std::optional<int> channel;
        QString text;
    };
    const Case cases[] = {
        {"base price, two decimals", priced({variant(1, 3.5, {}, true)}), 1, QStringLiteral("$3.50")},
        {"channel price wins", priced({variant(1, 3.5, {channelPrice(1, 4.25)}, true)}), 1, QStringLiteral("$4.25")},
        {"distinct variant prices", priced({variant(1, 2.5, {}, true), variant(2, 2.5), variant(3, 3.0)}), 1,
         QStringLiteral("From $2.50")},
        {"equal variant prices", priced({variant(1, 2.5, {}, true), variant(2, 2.5)}), 1, QStringLiteral("$2.50")},
        {"no channel: the base price", priced({variant(1, 3.5, {channelPrice(1, 9.0)}, true)}), std::nullopt,
         QStringLiteral("$3.50")},
        {"half a cent goes up", priced({variant(1, 2.125, {}, true)}), 1, QStringLiteral("$2.13")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuProductCard::priceText(c.item, c.channel), c.text) << c.name;
}

// Every text of the card starts at the card's start side: the left edge left to right, the right edge
// right to left, whatever direction the painter itself was given (a grid in an Arabic window paints
// with a right-to-left painter, which mirrors a plain alignment a second time).
TEST(MenuProductCard, TextStartsAtTheStartSideInBothDirections)
{
    MenuProductEntity item = product(1, QStringLiteral("Mint tea"), {variant(1, 3.5, {}, true)});
    item.nameAr = QStringLiteral("شاي بالنعناع");
    item.descriptionEn = QStringLiteral("Fresh leaves");
    item.descriptionAr = QStringLiteral("أوراق طازجة");
    item.categoryLabelEn = QStringLiteral("Drinks");
    item.categoryLabelAr = QStringLiteral("مشروبات");
    item.color = 0xFF2E7D32;
    const MenuProductCard::Context context{1, false, 120};
    OrderImageCache images;

    const QRectF tile(10, 10, 280, 300);
    const double padding = MenuProductCard::padding;
    // Below the picture, inside the border: category, name, description, divider, price row.
    const QRect textArea(qRound(tile.left()) + 4, qRound(tile.top()) + 124, qRound(tile.width()) - 8, 172);
    const int textLeft = qRound(tile.left() + padding);
    const int textRight = qRound(tile.right() - padding) - 1;

    for (const Qt::LayoutDirection painterDirection : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const Qt::LayoutDirection cardDirection : {Qt::LeftToRight, Qt::RightToLeft}) {
            const bool rtl = cardDirection == Qt::RightToLeft;
            SCOPED_TRACE(testing::Message() << "painter rtl " << (painterDirection == Qt::RightToLeft) << ", card rtl "
                                            << rtl);
            QImage image(300, 320, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setLayoutDirection(painterDirection);
            MenuProductCard::paint(painter, tile, item, context, MenuProductCard::Interaction::none, images,
                                   cardDirection);
            painter.end();

            QList<uitest::InkSpan> texts;
            for (const uitest::InkSpan &band : uitest::inkBands(image, textArea)) {
                if (band.width() < textRight - textLeft - 4) // the divider spans the whole width
                    texts.append(band);
            }
            // Label, name, description and the price with its tax note.
            ASSERT_EQ(texts.size(), 4);
            for (const uitest::InkSpan &band : texts) {
                SCOPED_TRACE(testing::Message() << "band at y " << band.top << ": x " << band.left << ".." << band.right);
                if (rtl) {
                    EXPECT_NEAR(band.right, textRight, 4);
                    EXPECT_GT(band.left, tile.center().x());
                } else {
                    EXPECT_NEAR(band.left, textLeft, 4);
                    EXPECT_LT(band.right, tile.center().x());
                }
            }
        }
    }
}

// On a tile as narrow as at 1366 or 1920 wide, a "From" price with the "Options" pill leaves no room for
// the tax note beside it: the note then gets a line of its own, uncut, at the start side, in both
// languages and directions.
TEST(MenuProductCard, TaxNoteIsNeverCut)
{
    MenuProductEntity item = product(1, QStringLiteral("Mint tea"), {variant(1, 12.5, {}, true), variant(2, 14.75)});
    item.nameAr = QStringLiteral("شاي بالنعناع");
    ASSERT_TRUE(item.needsConfiguration(1));
    ASSERT_TRUE(MenuProductCard::priceText(item, 1).startsWith(QStringLiteral("From")));
    const MenuProductCard::Context context{1, false, 110};
    OrderImageCache images;
    LocaleCubit locale;
    AppLocaleScope scope(locale);
    const QRectF tile(10, 10, 227, 290);
    const int textLeft = qRound(tile.left() + MenuProductCard::padding);
    const int textRight = qRound(tile.right() - MenuProductCard::padding) - 1;
    const QRect textArea(qRound(tile.left()) + 4, qRound(tile.top()) + 114, qRound(tile.width()) - 8, 180);

    for (const bool arabic : {false, true}) {
        if (arabic != (AppLanguage::current() == QStringLiteral("ar")))
            locale.toggle();
        ASSERT_EQ(AppLanguage::current(), arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        // The note alone, as wide as its ink is when nothing is cut.
        const QString note = S::orderExclTax();
        QImage alone(300, 40, QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::white);
        {
            QPainter painter(&alone);
            painter.setFont(MenuPanelStyle::font(11));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(10, 0, 280, 40), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, note);
        }
        const QList<uitest::InkSpan> noteInk = uitest::inkBands(alone, alone.rect());
        ASSERT_EQ(noteInk.size(), 1);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const bool rtl = direction == Qt::RightToLeft;
            SCOPED_TRACE(testing::Message() << (arabic ? "Arabic" : "English") << (rtl ? ", rtl" : ", ltr"));
            QImage image(250, 310, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setLayoutDirection(direction);
            MenuProductCard::paint(painter, tile, item, context, MenuProductCard::Interaction::none, images, direction);
            painter.end();

            bool found = false;
            for (const uitest::InkSpan &band : uitest::inkBands(image, textArea)) {
                if (std::abs(band.width() - noteInk.first().width()) > 2)
                    continue;
                found = true;
                if (rtl)
                    EXPECT_NEAR(band.right, textRight, 4);
                else
                    EXPECT_NEAR(band.left, textLeft, 4);
            }
            testing::Message bands;
            for (const uitest::InkSpan &band : uitest::inkBands(image, textArea))
                bands << " [" << band.top << "-" << band.bottom << ": " << band.left << ".." << band.right << "]";
            EXPECT_TRUE(found) << "no line as wide as the whole note (" << noteInk.first().width() << "):" << bands;
        }
    }
    if (AppLanguage::current() == QStringLiteral("ar"))
        locale.toggle();
}

} // namespace
