// The interface's languages: which one is chosen, that the zh_CN
// translation covers every text of the code, and a window in Chinese
// without English left in it (names of things aside) whose texts fit.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <memory>
#include <set>

#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "shell/Cprofile_form.h"
#include "shell/Kelvane.h"
#include "shell/profile/ProfileFile.h"
#include "shell/widgets/Language.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioOnHub.h"

namespace {

// Tests how the interface language is picked, whether the translation is complete and how the
// window looks in it. The first two tests need no window: one calls language::Choose and Normalise
// directly, the other runs lupdate as a separate process on a copy of the .ts and reads the result
// as XML. The remaining tests share a fixture that installs zh_CN before the window is built and
// goes back to English once the base fixture has torn down. The installed language is not tied to
// a window, so the order of these steps matters. The window tests read texts from the live
// widgets, and two of them switch language while the window is open.
TEST(Language, ChosenByOptionThenRememberedThenLocale) {
  QTemporaryDir dir;
  // Nothing is remembered in this one, so it stands for a user who has not chosen yet. All three
  // settings files lie in the temporary folder, away from the settings of whoever runs the tests.
  QSettings none(dir.filePath(QStringLiteral("none.ini")), QSettings::IniFormat);
  QSettings chinese(dir.filePath(QStringLiteral("zh.ini")), QSettings::IniFormat);
  // Written through Remember, not as a raw key, so the test checks that Choose finds what Remember
  // stores.
  language::Remember(chinese, QStringLiteral("zh_CN"));
  QSettings english(dir.filePath(QStringLiteral("en.ini")), QSettings::IniFormat);
  language::Remember(english, QStringLiteral("en"));
  // zh_TW shows that a Chinese locale other than China's still gets zh_CN. German stands for a
  // locale without a translation, which falls back to English.
  const QLocale zh_tw(QLocale::Chinese, QLocale::Taiwan), de(QLocale::German, QLocale::Germany);
  struct Row {
    QString option;
    // May be null: Choose must then decide from the option and the locale alone.
    const QSettings* remembered;
    QLocale locale;
    const char* chosen;
  };
  const Row rows[] = {
      {{}, &none, QLocale(QLocale::Chinese, QLocale::China), "zh_CN"},
      {{}, &none, zh_tw, "zh_CN"},  // every zh_* locale
      {{}, &none, de, "en"},
      {{}, nullptr, QLocale::c(), "en"},
      {{}, &chinese, de, "zh_CN"},  // the remembered choice wins over the locale
      {{}, &english, zh_tw, "en"},
      {QStringLiteral("en"), &chinese, zh_tw, "en"},  // --lang wins over both
      {QStringLiteral("zh_CN"), &english, de, "zh_CN"},
      {QStringLiteral("zh-CN"), nullptr, de, "zh_CN"},
  };
  // The last row, for example, gives "zh-CN" with a hyphen, no settings and a German locale, and
  // expects "zh_CN": the option is brought to the underscore form before it is used.
  for (const Row& r : rows)
    EXPECT_EQ(language::Choose(r.option, r.remembered, r.locale), QString::fromLatin1(r.chosen))
        << r.option.toStdString() << " " << r.locale.name().toStdString();
  // An unknown or empty name gives an empty string, not English, so a caller can tell "no choice"
  // from a choice of "en". QString's comparison treats null and empty alike, so either passes.
  for (const char* other : {"fr", "klingon", ""}) EXPECT_EQ(language::Normalise(QString::fromLatin1(other)), QString()) << other;
}

// lupdate over the code now, merged into a copy of the .ts in the tree:
// every text must already have its Chinese there.
TEST(Language, EveryTextOfTheCodeHasItsChinese) {
  QTemporaryDir dir;
  const QString ts = dir.filePath(QStringLiteral("check.ts"));
  // lupdate rewrites the file given to -ts, so it works on a copy and the tree stays unchanged.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVANE_TS), ts));
  // QFile::copy takes the permissions along. From a read-only source tree the copy would be
  // read-only too, and lupdate could not write it.
  QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
  const QString src = QStringLiteral(KELVANE_SOURCE_DIR);
  QProcess lupdate;
  // Puts lupdate's error output into the same stream, so that readAll() below shows it when the
  // exit code is not 0.
  lupdate.setProcessChannelMode(QProcess::MergedChannels);
  // Without -no-obsolete, entries whose text is gone from the code would stay in the file and be
  // checked and counted below.
  lupdate.start(QStringLiteral(KELVANE_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                 QStringLiteral("none"), QStringLiteral("-extensions"), QStringLiteral("cpp,h"), QStringLiteral("-I"),
                 src, src + QStringLiteral("/shell"), src + QStringLiteral("/editor"), src + QStringLiteral("/lights"),
                 QStringLiteral("-ts"), ts});
  // Two minutes, as scanning the source folders may outlast the 30 seconds waitForFinished allows
  // by default. The file is not read unless the process has ended.
  ASSERT_TRUE(lupdate.waitForFinished(120000));
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

  QFile file(ts);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString context, source;
  int messages = 0;
  while (!xml.atEnd()) {
    // Only start elements matter. In a .ts file a context's name comes before its messages and a
    // message's source before its translation, so both variables are already filled when a
    // translation is reached.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    else if (xml.name() == QLatin1String("source")) source = xml.readElementText();
    else if (xml.name() == QLatin1String("translation")) {
      // Counted whether or not it passes, for the lower limit after the loop.
      ++messages;
      // Must be read before readElementText(), which moves the reader on to the end tag, where the
      // attributes are gone.
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      const QString text = xml.readElementText();
      // lupdate marks a new text as unfinished through the type attribute. Both conditions are
      // needed: an unfinished entry can already hold a guessed text, and a finished one can be
      // empty.
      EXPECT_TRUE(type.isEmpty() && !text.isEmpty())
          << "no Chinese for " << context.toStdString() << ": \"" << source.toStdString() << "\"";
    }
  }
  // atEnd() is also true after a parse error, so a broken file would otherwise end the loop early
  // and look complete.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
  // Keeps the test from passing on nothing, as it would if lupdate found no sources.
  EXPECT_GT(messages, 100);
}

// Words a Chinese window keeps: names of things, units and channel names.
bool IsAName(const QString& word) {
  // Matched whole and with regard to case, which is why both "CAN" and "can" are listed.
  static const std::set<QString> names = {
      QStringLiteral("CAN"), QStringLiteral("MOTEC"), QStringLiteral("MoTeC"), QStringLiteral("RPM"),
      QStringLiteral("LED"), QStringLiteral("ECU"), QStringLiteral("ID"), QStringLiteral("AN"),
      QStringLiteral("OUT"), QStringLiteral("IN"), QStringLiteral("DI"), QStringLiteral("map"),
      QStringLiteral("MAP"), QStringLiteral("USB"), QStringLiteral("PC"), QStringLiteral("Kelvane"),
      QStringLiteral("KELVANE"), QStringLiteral("OUTPUT"), QStringLiteral("INPUT"), QStringLiteral("udev"),
      QStringLiteral("plugdev"), QStringLiteral("can"), QStringLiteral("bps"), QStringLiteral("kbps"),
      QStringLiteral("Kbps"), QStringLiteral("Mbps"), QStringLiteral("ms"), QStringLiteral("V"),
      QStringLiteral("rpm"), QStringLiteral("English"),  // a unit; the language named in itself
  };
  return names.count(word) > 0;
}

// The studio window on the simulated hub, built with the Chinese translation in place.
class ChineseWindowTest : public StudioOnHubTest {
 protected:
  void SetUp() override {
    // Comes before the base SetUp so that texts set while the window is built are Chinese from the
    // start. On failure the folders searched are printed.
    ASSERT_TRUE(language::Install(QStringLiteral("zh_CN"))) << language::TranslationDirs().join(u' ').toStdString();
    StudioOnHubTest::SetUp();
  }
  void TearDown() override {
    StudioOnHubTest::TearDown();
    // Later tests in the same process start in English again.
    language::Install(QStringLiteral("en"));
  }
  // Every text the window shows or says: plates, labels, tooltips, menus.
  std::vector<std::pair<const QObject*, QString>> Texts() const {
    // The object goes along with its text only so that a failure can name the widget.
    std::vector<std::pair<const QObject*, QString>> out;
    // findChildren goes down the whole tree and includes hidden widgets, so pages not in view are
    // covered as well.
    for (const QWidget* c : window->findChildren<QWidget*>()) {
      if (const auto* l = qobject_cast<const QLabel*>(c); l && !l->text().isEmpty()) out.emplace_back(c, l->text());
      if (!c->toolTip().isEmpty()) out.emplace_back(c, c->toolTip());
    }
    // Actions are not widgets, so the loop above does not meet them.
    for (const QAction* a : window->findChildren<QAction*>())
      if (!a->text().isEmpty()) out.emplace_back(a, a->text());
    return out;
  }

};

TEST_F(ChineseWindowTest, NoEnglishIsLeftButNamesOfThings) {
  // Runs of two or more Latin letters. "OUT7" gives "OUT", which is on the list; a single letter
  // is not looked at.
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  const QString hub_path = QString::fromStdString(kelvane.OpenHub().path);  // a name of a thing
  // A copy of each pair, since the hub's path is cut out of the text before the search.
  for (auto [where, text] : Texts()) {
    text.remove(hub_path);
    for (auto it = word.globalMatch(text); it.hasNext();) {
      const QString w = it.next().captured();
      if (IsAName(w)) continue;
      ADD_FAILURE() << "English \"" << w.toStdString() << "\" in \"" << text.toStdString() << "\" ("
                    << where->metaObject()->className() << " " << where->objectName().toStdString() << ")";
      // One report per text is enough.
      break;
    }
  }
}

// The plan's labels are in Chinese; values and channel names stay as the profile writes them.
TEST_F(ChineseWindowTest, ThePlansLabelsAreTranslated) {
  settings::HubSettings hub(kelvane);
  profile::Profile p = profile::FromImage(kelvane.image(), kelvane.revision.load(), "2026-12-21T10:00:00Z", 1252);
  // Picks a value that differs from the present one whatever that is: 3 becomes 4, anything else
  // becomes 3. The plan then has a line for it.
  p.image.at(img::kShiftLevel) = p.image.at(img::kShiftLevel) == 3 ? 4 : 3;
  // The same trick for a channel and for the first byte of a name, so three settings differ in
  // all.
  for (const settings::Key& k : settings::Keys())
    if (k.Path() == "push_button_3.output_channel") p.image.at(k.offset) = p.image.at(k.offset) == 5 ? 6 : 5;
    else if (k.Path() == "names.OUT7") p.image.at(k.offset) = p.image.at(k.offset) == 'Q' ? 'R' : 'Q';
  Cprofile_form form(hub, p, QStringLiteral("car.kelvane"), false, 1252);
  QStringList lines;
  // Items with children are the group headings; the leaves are the lines of the plan.
  for (QTreeWidgetItemIterator it(form.choice()); *it; ++it)
    if ((*it)->childCount() == 0) lines << (*it)->text(0);
  // Exactly one line may match. "OUT" stays as it is while the words around it are Chinese.
  EXPECT_TRUE(lines.filter(QStringLiteral("按钮 3: 发送通道 OUT")).size() == 1) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("名称 OUT7: ")).size() == 1) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("换挡提示: ")).size() == 1) << lines.join(u'|').toStdString();
}

TEST_F(ChineseWindowTest, TextsFitTheirPlates) {
  for (const MyLabel* l : window->findChildren<MyLabel*>()) {
    // Labels that do not size themselves have a width of their own choosing, which says nothing
    // about the text.
    if (l->text().isEmpty() || !l->autoSize()) continue;
    const QFontMetrics m(l->font());
    // The rectangle is far larger than a label needs, so the text is measured without being
    // squeezed by it.
    const QRect need = m.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, l->text());
    EXPECT_GE(l->width(), need.width() - 1) << l->text().toStdString();
    // Inside the plate it is drawn on, unless that is the page itself.
    if (const QWidget* p = l->parentWidget(); p && p != window->background) {
      // A label's geometry is relative to its parent, so the plate starts at 0,0. One pixel of
      // overhang is allowed on each side: a plate 100 wide accepts labels from -1 to 101.
      EXPECT_TRUE(QRect(QPoint(0, 0), p->size()).adjusted(-1, -1, 1, 1).contains(l->geometry()))
          << l->text().toStdString() << " in " << p->width() << "x" << p->height() << " at " << l->x() << ","
          << l->y() << " " << l->width() << "x" << l->height();
    }
  }
}

TEST_F(ChineseWindowTest, SwitchingBackToEnglishRetranslatesTheWindow) {
  EXPECT_EQ(window->name_panel.buttonl[5]->text(), QStringLiteral("完成编辑"));
  language::Install(QStringLiteral("en"));
  // Labels keep the string they were given, so installing a language is followed by setting the
  // texts again.
  window->Translate();
  EXPECT_EQ(window->name_panel.buttonl[5]->text(), QStringLiteral("Done"));
  // A text on another panel, to show that the switch reaches beyond the name panel.
  EXPECT_EQ(window->panel_home.l[10]->text(), QStringLiteral("Connect your hub to PC"));
}

// Texts given when the page was built or read follow a switch at run time.
TEST_F(ChineseWindowTest, SwitchingAtRunTimeRetranslatesTextsSetOnce) {
  // The window was built in Chinese. Going to English first makes sure that the Chinese found at
  // the end comes from the switch and not from construction.
  language::Install(QStringLiteral("en"));
  window->Translate();
  // This text is kept in a list, so the list itself must be filled anew.
  EXPECT_EQ(window->setting_panel.motec_str.front(), QStringLiteral("Off"));
  EXPECT_TRUE(window->setting_panel.l[1]->text().startsWith(QStringLiteral("User ID: ")));
  // This one call must both change the language and refresh the texts; Translate is not called
  // here.
  ASSERT_TRUE(window->SetLanguage(QStringLiteral("zh_CN")));
  EXPECT_EQ(window->setting_panel.motec_str.front(), QString::fromUtf8("关闭"));
  EXPECT_TRUE(window->setting_panel.l[1]->text().startsWith(QString::fromUtf8("用户ID："))) << window->setting_panel.l[1]->text().toStdString();
}

}  // namespace
