// The tool windows as the main menu opens them.

#include <QPushButton>
#include <QTest>

#include "app_fixture.h"

namespace app {
void install_tool_windows();  // tool_windows.cpp
}

namespace apptest {
namespace {

using ToolWindows = AppTest;

// A click at the centre of a window's HELP button, through the window (the
// widget found there takes it, so a control that lies over the button takes
// the click instead), shows the tool's help window.
TEST_F(ToolWindows, EveryHelpButtonAnswersAClickAtItsCentre) {
    app::install_tool_windows();
    app::main_menu& menu = open_main();
    ASSERT_TRUE(opened);
    QStringList with_help;
    for (int index : menu.menu_indexes()) {
        const app::Tool* tool = app::tool_by_index(index);
        if (!tool || !tool->window) continue;
        menu.menu(index)->click();
        QWidget* window = tool->window(false);
        ASSERT_NE(window, nullptr) << index;
        SCOPED_TRACE(tool->name.toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QPushButton* help = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("HELP") && b->isVisible()) help = b;
        if (help) {
            with_help << tool->name;
            const QPoint centre = help->mapTo(window, QPoint(help->width() / 2, help->height() / 2));
            QWidget* hit = window->childAt(centre);
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(hit == help || help->isAncestorOf(hit))
                << "HELP lies under " << hit->metaObject()->className() << " "
                << hit->objectName().toStdString();
            seam.clear();
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
            EXPECT_EQ(seam.shown().size(), 1u);
            EXPECT_TRUE(!seam.shown().empty() && seam.shown()[0].kind == dialogs::Shown::Window);
        }
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every window but the photo resizer's, the vCard generator's and the
    // converter's has one.
    EXPECT_EQ(with_help, (QStringList{"defaults", "ups", "combine", "page", "blank_page", "pdf_info", "data_generator",
                                      "variable_data", "blank_pdf", "single_copy", "pdf_view"}));
}

}  // namespace
}  // namespace apptest
