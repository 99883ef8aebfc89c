// Every window of the program, in German and in English, on this run's desktop
// (1366x768, or 1920x1080 at scale factor 2): its frame on the screen and no caption
// wider than its control. A screenshot of each lands in the screenshots folder.
#include "tests/desktop/ProgramOnDesktop.h"

#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormDisclaim.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormKonfig.h"
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormTCP.h"

#include <QMdiArea>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <vector>

namespace {

using namespace testutil::desktop;

struct SweepCase {
    const char* Name;
    // Opens the window in the current language; returns the widget to check (the form
    // itself for a child of the main window).
    std::function<QWidget*(class Sweep&)> Open;
};

// The case's name in the test's description, not its bytes.
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.Name;
}

class Sweep : public ProgramOnDesktop, public ::testing::WithParamInterface<SweepCase> {
public:
    std::vector<std::unique_ptr<QWidget>> Owned;

    QWidget* Keep(QWidget* w) {
        Owned.emplace_back(w);
        return w;
    }
    void OpenTable() {
        if (TableWindowOpen) return;
        const QString path = Data.filePath(QStringLiteral("gleich.dbf"));
        if (!QFile::exists(path)) MakeTable(QStringLiteral("gleich.dbf"));
        testutil::AnswerFileDialog(path);
        FormMain->BtOpenClick();
        EXPECT_TRUE(testutil::WaitFor([] { return TableWindowOpen && TableWindow->isVisible(); }));
    }
    // A child of the main window shown maximised in it.
    static QWidget* Child(QWidget* form) {
        QPointer<QWidget> alive(form);
        EXPECT_TRUE(testutil::WaitFor([alive] {
            auto* sub = alive ? qobject_cast<QMdiSubWindow*>(alive->parentWidget()) : nullptr;
            return sub && alive->isVisible() && sub->isMaximized();
        }));
        return alive;
    }
    static QWidget* Shown(QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    void CloseAll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != FormMain && w->isVisible()) w->hide();
        Owned.clear();
        FormMain->MdiArea->closeAllSubWindows();
        // Gone, not only closed: the next round opens them anew.
        EXPECT_TRUE(testutil::WaitFor([] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return FormMain->MdiArea->subWindowList().isEmpty() && !TableWindowOpen && !LiveFormOpen &&
                   !DiagramWindowOpen;
        }));
    }
};

const SweepCase Cases[] = {
    {"main", [](Sweep&) -> QWidget* { return FormMain; }},
    {"input", [](Sweep&) -> QWidget* { return Sweep::Shown(FormEingang); }},
    {"table",
     [](Sweep& s) -> QWidget* {
         s.OpenTable();
         return Sweep::Child(TableWindow);
     }},
    {"live",
     [](Sweep&) -> QWidget* {
         ShowLiveValues();
         return Sweep::Child(FormAktuell);
     }},
    {"chart",
     [](Sweep& s) -> QWidget* {
         s.OpenTable();
         ShowDiagramWindow();
         EXPECT_TRUE(testutil::WaitFor([] { return DiagramWindow != nullptr; }));
         return Sweep::Child(DiagramWindow);
     }},
    {"profiles", [](Sweep&) -> QWidget* { return Sweep::Shown(FormProfile); }},
    {"profile-entry",
     [](Sweep& s) -> QWidget* { return Sweep::Shown(s.Keep(new TFormProfildialog(FormMain))); }},
    {"configuration", [](Sweep& s) -> QWidget* { return Sweep::Shown(s.Keep(new TFormKonfig(FormMain))); }},
    {"about", [](Sweep& s) -> QWidget* { return Sweep::Shown(s.Keep(new TAboutBox(FormMain))); }},
    {"terms", [](Sweep& s) -> QWidget* { return Sweep::Shown(s.Keep(new TFormDisclaim(FormMain))); }},
    {"language-editor", [](Sweep&) -> QWidget* { return Sweep::Shown(Formlang); }},
    {"preview",
     [](Sweep& s) -> QWidget* {
         s.OpenTable();
         PrintTable(*TableWindow);
         return FormPrint;
     }},
    {"mail", [](Sweep&) -> QWidget* { return Sweep::Shown(FormMail); }},
    {"bridge-console", [](Sweep&) -> QWidget* { return Sweep::Shown(FormTCP); }},
};

TEST_P(Sweep, FitsTheScreenInBothLanguages) {
    const SweepCase& c = GetParam();
    ShowMain();
    QStringList found;
    for (const bool english : {false, true}) {
        const QString language = english ? QStringLiteral("en") : QStringLiteral("de");
        UseLanguage(english);
        TranslateForm(FormMain);
        QWidget* w = c.Open(*this);
        ASSERT_FALSE(HasFailure()) << c.Name << " did not open";
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testutil::WaitFor([w] { return w->isVisible(); }));
        if (w->isWindow()) {
            ASSERT_TRUE(WaitForFrame(w, 20000)) << c.Name << " " << language.toStdString();
        }
        // The window manager's placement and the layout after the texts were set take
        // their time: a window fits once it does, a problem is what stays.
        auto problemsNow = [w] {
            QStringList p = FitProblems(w);
            if (!w->isWindow()) p += FitProblems(FormMain).filter(QStringLiteral("FormMain:"));
            return p;
        };
        testutil::WaitFor([&] { return problemsNow().isEmpty(); }, 3000);
        const QStringList problems = problemsNow();
        for (const QString& p : problems)
            found << QStringLiteral("%1 (%2, %3): %4").arg(QLatin1String(c.Name), language, Name(), p);
        EXPECT_FALSE(
            Screenshot(QStringLiteral("sweep-%1-%2").arg(QLatin1String(c.Name), language)).isEmpty());
        CloseAll();
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, Sweep, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SweepCase>& param) {
                             QString n = QLatin1String(param.param.Name);
                             n.remove(QLatin1Char('-'));
                             return n.toStdString();
                         });

} // namespace
