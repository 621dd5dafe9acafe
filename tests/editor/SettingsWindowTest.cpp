// The settings page in the main window, fed by the poll loop from the
// simulated hub: a full read reaches the page, and an edit reaches the hub's
// own storage.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "device/CKelvane.h"
#include "editor/Ct80a_panel.h"
#include "editor/widgets/Ccombobox.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"

namespace {

void Click(MyLabel* plate) { QTest::mouseClick(plate, Qt::LeftButton, {}, plate->rect().center()); }

TEST(SettingsWindow, FullReadReachesThePageAndEditsReachTheHub) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir.path());
  {
    auto hub = std::make_shared<sim::SimHub>();
    hub->MutateConfiguration([](SKelvane_Flash& c) {
      c.at(img::kCanRate) = 9;  // beyond the list: shown as "100k"
      c.at(205) = 30;           // toggle 20's lower channel beyond the list
      const char user[] = "Pit Crew";
      std::memcpy(c.bytes() + img::kUserName, user, sizeof user);
    });
    SetHidPort(hub);
    KelvaneOptions options;
    options.start_worker = false;
    Kelvane window({}, options);
    window.show();
    Csetting_panel& page = window.setting_panel;
    for (int pass = 0; pass < 50 && page.l[1]->text() != "User ID: Pit Crew"; ++pass) window.RunPass();
    ASSERT_EQ(page.l[1]->text(), "User ID: Pit Crew");
    EXPECT_EQ(page.combobox1.item1.l[1]->text(), "100k");
    EXPECT_EQ(flash.at(img::kCanRate), 4);

    Click(page.l[20]);
    // After the full read the lists carry the names' display strings.
    EXPECT_TRUE(Ct80a_panel::combobox_down.item1.l[1]->text().startsWith("OUT12"))
        << Ct80a_panel::combobox_down.item1.l[1]->text().toStdString();
    Click(Ct80a_panel::combobox_up.item1.l[0]);
    Click(Ct80a_panel::combobox_up.Entries()[5]->l[1]);
    window.RunPass();
    const SKelvane_Flash stored = hub->Configuration();
    EXPECT_EQ(stored.at(204), 5);
    EXPECT_EQ(stored.at(205), 11);  // the correction reached the hub too
    window.close();
  }
  kelvane.CloseHandle();
  QDir::setCurrent(cwd);
}

}  // namespace
