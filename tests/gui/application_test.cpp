// The window-independent pieces of the program: its title, the error report's
// full stop, and the rule that fits the form to the screen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QWidget>

#include "application/application_title.h"
#include "application/error_report.h"
#include "application/form_scaling.h"
#include "application/main_window.h"
#include "application/sheet_window.h"
#include "application/startup.h"
#include "configuration/configuration_file.h"
#include "gui_test_support.h"

namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotWithTheRestLowerCase) {
    const struct {
        const char* path;
        const char* title;
    } rows[] = {
        {"MYCALC.EXE", "Mycalc"},
        {"a.b.c", "a"},
        {"/usr/bin/radon-in-water", "radon-in-water"},
        {"/opt/Vantreo/RnWater", "Rnwater"},
        {"/home/user/my.folder/TOOL.tar.gz", "Tool"},
        {"NoDot", "Nodot"},
        {"Ärger.bin", "Ärger"},
        {".hidden", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radon::ApplicationTitle(QString::fromUtf8(row.path)),
                  QString::fromUtf8(row.title))
            << row.path;
    }
}

TEST(ErrorReport, AddsAFullStopAfterLettersDigitsAndSymbolsAboveIt) {
    const struct {
        const char* message;
        const char* shown;
    } rows[] = {
        {"'abc' ist kein gültiger Gleitkommawert", "'abc' ist kein gültiger Gleitkommawert."},
        {"Gleitkommaüberlauf", "Gleitkommaüberlauf."},
        {"E/A-Fehler 28", "E/A-Fehler 28."},
        {"Really?", "Really?."},
        {"path/", "path/."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"quoted'", "quoted'"},
        {"(aside)", "(aside)"},
        {"list,", "list,"},
        {"dash-", "dash-"},
        {"space ", "space "},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radon::WithFullStop(QString::fromUtf8(row.message)), QString::fromUtf8(row.shown))
            << row.message;
    }
}

TEST(FormScaling, MulDivRoundsHalvesAwayFromZero) {
    const struct {
        int number, numerator, denominator, result;
    } rows[] = {
        {14, 96, 120, 11},   // 11.2
        {14, 144, 120, 17},  // 16.8
        {10, 13, 16, 8},     // 8.125
        {12, 12, 16, 9},     // exactly 9
        {6, 13, 16, 5},      // 4.875
        {2, 12, 16, 2},      // 1.5 rounds up
        {-2, 12, 16, -2},    // -1.5 rounds away from zero
        {378, 20, 16, 473},  // 472.5
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radon::MulDiv(row.number, row.numerator, row.denominator), row.result)
            << row.number << " * " << row.numerator << " / " << row.denominator;
    }
}

TEST(FormScaling, ScalesEdgesSoNeighboursKeepTheirSharedEdges) {
    // 10..100 and 100..190 share the edge at 100 before and after scaling.
    const QRect left = radon::ScaleEdges(QRect(10, 20, 90, 24), 13, 16);
    const QRect right = radon::ScaleEdges(QRect(100, 20, 90, 24), 13, 16);
    EXPECT_EQ(left, QRect(8, 16, 73, 20));
    EXPECT_EQ(left.x() + left.width(), right.x());
}

TEST(ErrorReport, AThrownValueThatIsNoExceptionIsReportedToo) {
    ModalAnswerer modals;
    SeenMessageBox seen;
    modals.ExpectMessageBox(seen, Qt::Key_Return);
    radon::RunCommand(nullptr, [] { throw 42; });
    EXPECT_TRUE(modals.AllAnswered());
    EXPECT_EQ(seen.text, Shown(radon::expected::UnknownError));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
}

// Under a file-size limit a save fails with its message; the program lives
// on. Without the start-up's signal setting the kernel would end it.
TEST(Startup, AFileSizeLimitFailsASaveInsteadOfEndingTheProgram) {
    char folder[] = "/tmp/radon-startup-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/limited.wsa";
    const pid_t child = ::fork();
    if (child == 0) {
        radon::PrepareProcess();
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        try {
            radon::WriteConfigurationFile(file, {1, 2, 3, ""});
        } catch (const radon::EInOutError& error) {
            ::_exit(error.Code());
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), radon::ShortWriteCode);
}

TEST(FormScaling, PlacesAWindowJustInsideTheScreen) {
    const QRect screen(0, 0, 1366, 738);
    const struct {
        const char* name;
        QRect frame;
        QPoint place;
    } rows[] = {
        {"fits", {376, 146, 380, 520}, {376, 146}},
        {"too low: up just enough", {376, 271, 426, 570}, {376, 168}},
        {"too far right: left just enough", {1000, 146, 426, 570}, {940, 146}},
        {"taller than the screen: top edge shown", {376, 146, 426, 900}, {376, 0}},
        {"off to the top left", {-50, -20, 426, 570}, {0, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radon::PlaceOnScreen(row.frame, screen), row.place) << row.name;
    }
    // A screen that does not start at the origin (a second monitor, a panel).
    EXPECT_EQ(radon::PlaceOnScreen({100, 700, 400, 500}, {1366, 30, 1920, 1050}),
              QPoint(1366, 580));
}

// A scaled screen, worked out in device pixels with the whole frame counted:
// the toolkit rounds the screen's size and the frame's margins to logical
// pixels, and a window placed by those alone can end a few device pixels
// off the screen (a 1366 x 768 screen at 150 % is 911 x 512 logical, and a
// 5-pixel border 3 logical pixels).
TEST(FormScaling, PlacesTheWholeFrameOnAScaledScreen) {
    EXPECT_EQ(radon::DeviceArea({0, 0, 911, 512}, 1.5), QRect(0, 0, 1366, 768));
    EXPECT_EQ(radon::DeviceArea({0, 0, 683, 400}, 1.5), QRect(0, 0, 1024, 600));
    EXPECT_EQ(radon::DeviceArea({1, 1, 10, 10}, 1.5), QRect(2, 2, 14, 14));
    EXPECT_EQ(radon::DeviceArea({0, 27, 800, 453}, 1), QRect(0, 27, 800, 453));
    EXPECT_EQ(radon::DeviceMargins({3, 19, 3, 3}, 1.5), QMargins(5, 29, 5, 5));
    EXPECT_EQ(radon::ClientRoom({0, 0, 683, 400}, {3, 19, 3, 3}, 1.5), QSize(1014, 566));
    EXPECT_EQ(radon::ClientRoom({0, 0, 800, 480}, {}, 1), QSize(800, 480));
    EXPECT_EQ(radon::ClientRoom({0, 0, 5, 20}, {3, 19, 3, 3}, 1.5), QSize(0, 0));

    const struct {
        const char* name;
        QRect frame, client, available;
        qreal ratio;
        QPoint place;
    } rows[] = {
        {"fits", {376, 146, 294, 414}, {381, 175, 284, 380}, {0, 0, 1920, 1080}, 1, {376, 146}},
        // The frame's bottom border counted: the frame ends on the last row.
        {"too low at 96 DPI",
         {376, 146, 294, 414},
         {381, 175, 284, 380},
         {0, 0, 800, 480},
         1,
         {376, 66}},
        // Device frame 483 x 669 at 564,219 on 1366 x 768: up to 99, which
        // is logical 66; logical 67 would end on device row 769.
        {"too low at 150 %",
         {376, 146, 321, 445},
         {379, 165, 315, 423},
         {0, 0, 911, 512},
         1.5,
         {376, 66}},
        // Left to device column 541; logical 360 starts at 540 and ends on 1023.
        {"too far right at 150 %",
         {376, 146, 321, 445},
         {379, 165, 315, 423},
         {0, 0, 683, 800},
         1.5,
         {360, 146}},
        {"off to the top left at 150 %",
         {-10, -30, 321, 445},
         {-7, -11, 315, 423},
         {0, 0, 911, 512},
         1.5,
         {0, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radon::PlaceFrameOnScreen(row.frame, row.client, row.available, row.ratio),
                  row.place)
            << row.name;
    }
}

// A small form shaped like the real one: a window font and one control with a
// font of its own, both with their design heights.
struct SmallForm {
    QWidget form;
    QLabel* heading = new QLabel(QStringLiteral("Heading"), &form);
    QLineEdit* field = new QLineEdit(&form);
    QLineEdit* result = new QLineEdit(&form);

    SmallForm() {
        form.resize(378, 507);
        form.setProperty(radon::DesignPixelHeightProperty, 14);
        heading->setGeometry(10, 20, 221, 20);
        heading->setProperty(radon::DesignPixelHeightProperty, 17);
        field->setGeometry(10, 217, 90, 24);
        result->setGeometry(138, 325, 90, 24);
        QFont bold = result->font();
        bold.setBold(true);
        result->setFont(bold);
        result->setProperty(radon::DesignPixelHeightProperty, 13);
    }
};

TEST(FormScaling, AtTheDesignDensityNothingMoves) {
    SmallForm small;
    int measuredPixelSize = 0;
    radon::ScaleForm(small.form, 120, [&](const QFont& font) {
        measuredPixelSize = font.pixelSize();
        return 16;
    });
    EXPECT_EQ(measuredPixelSize, 14);
    EXPECT_EQ(small.form.size(), QSize(378, 507));
    EXPECT_EQ(small.heading->geometry(), QRect(10, 20, 221, 20));
    EXPECT_EQ(small.field->geometry(), QRect(10, 217, 90, 24));
    EXPECT_EQ(small.heading->font().pixelSize(), 17);
    EXPECT_EQ(small.field->font().pixelSize(), 14);
    EXPECT_EQ(small.result->font().pixelSize(), 13);
    EXPECT_TRUE(small.result->font().bold());
}

TEST(FormScaling, ScalesFontThenGeometryByTheMeasuredTextHeight) {
    const struct {
        int dpi, m;
        int windowFont, headingFont, resultFont;
        QSize client;
        QRect field;
    } rows[] = {
        {96, 13, 11, 14, 11, QSize(307, 412), QRect(8, 176, 73, 20)},
        {96, 16, 11, 17, 13, QSize(378, 507), QRect(10, 217, 90, 24)},  // font only
        {144, 20, 17, 21, 16, QSize(473, 634), QRect(13, 271, 112, 30)},
    };
    for (const auto& row : rows) {
        SmallForm small;
        radon::ScaleForm(small.form, row.dpi, [&](const QFont&) { return row.m; });
        EXPECT_EQ(small.form.font().pixelSize(), row.windowFont) << row.dpi;
        EXPECT_EQ(small.field->font().pixelSize(), row.windowFont) << row.dpi;
        EXPECT_EQ(small.heading->font().pixelSize(), row.headingFont) << row.dpi;
        EXPECT_EQ(small.result->font().pixelSize(), row.resultFont) << row.dpi;
        EXPECT_TRUE(small.result->font().bold()) << row.dpi;
        EXPECT_EQ(small.form.size(), row.client) << row.dpi;
        EXPECT_EQ(small.field->geometry(), row.field) << row.dpi;
    }
}

// On a screen too small for the scaled window, the window font is taken a
// pixel lower at a time until the form fits the room the frame leaves, never
// below its height on a plain 96-DPI screen; the form is scaled from its
// design each time, so fitting it again after the frame is known gives what
// fitting it once would.
TEST(FormScaling, ScalesDownJustEnoughToFitTheRoom) {
    // M grows with the font as the real fonts' does here: 17 px gives 20.
    const auto textHeight = [](const QFont& font) { return font.pixelSize() + 3; };
    const struct {
        const char* name;
        int dpi;
        qreal ratio;
        QSize room;
        int windowFont;  // device pixels; 0: not checked (a point size)
        QSize client;    // logical
        QRect field;     // logical
    } rows[] = {
        {"no bound", 144, 1, {}, 17, {473, 634}, {13, 271, 112, 30}},
        {"room enough", 144, 1, {473, 634}, 17, {473, 634}, {13, 271, 112, 30}},
        // 1024 x 600 less a 5, 29, 5, 5 frame: M 18 would be 570 high.
        {"netbook at 150 %", 144, 1, {1014, 566}, 14, {402, 539}, {11, 231, 95, 25}},
        {"never below a plain screen's size", 144, 1, {300, 300}, 11, {331, 444}, {9, 190, 79, 21}},
        {"a plain screen too small stays as it is",
         96,
         1,
         {300, 300},
         11,
         {331, 444},
         {9, 190, 79, 21}},
        // At a ratio the logical size comes back one device pixel larger:
        // 634 device rows are 423 logical, shown as 635.
        {"shown size counted at 150 %", 144, 1.5, {1014, 635}, 0, {315, 423}, {9, 181, 74, 20}},
        {"one row short at 150 %", 144, 1.5, {1014, 634}, 0, {299, 401}, {8, 172, 71, 19}},
    };
    for (const auto& row : rows) {
        SmallForm small;
        // Fitted once without a bound, as before the window is shown, then
        // again with the room the frame leaves.
        radon::ScaleForm(small.form, row.dpi, textHeight, row.ratio);
        radon::ScaleForm(small.form, row.dpi, textHeight, row.ratio, row.room);
        if (row.windowFont != 0) {
            EXPECT_EQ(small.form.font().pixelSize(), row.windowFont) << row.name;
        }
        EXPECT_EQ(small.form.size(), row.client) << row.name;
        EXPECT_EQ(small.field->geometry(), row.field) << row.name;
    }
}

// The icon installed for the desktop menu is the compiled-in picture, pixel
// for pixel.
TEST(Icon, InstalledPictureMatchesTheCompiledInOne) {
    const QImage compiledIn =
        QImage(QString::fromLatin1(MainIconResource)).convertToFormat(QImage::Format_ARGB32);
    const QImage installed =
        QImage(QStringLiteral(RADON_INSTALLED_ICON)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(compiledIn.size(), QSize(32, 32));
    ASSERT_EQ(installed.size(), compiledIn.size());
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = compiledIn.pixel(x, y);
            colours.insert(a);
            const QRgb b = installed.pixel(x, y);
            // Transparent pixels may carry any colour.
            if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
            ASSERT_EQ(a, b) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_LE(colours.size(), 16);
}

// The icon the windows carry is made from the compiled-in pixels without the
// image reader: it is the resource's picture all the same.
TEST(Icon, WindowIconIsTheResourcePicture) {
    const QImage resource =
        QImage(QString::fromLatin1(MainIconResource)).convertToFormat(QImage::Format_ARGB32);
    const QIcon icon = radon::MainIcon();
    ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), resource);
}

// The command line of the real program: --help and --version answer and end
// it at once; what it cannot take is said and ends it with 1 before any
// window opens.
TEST(Startup, TheCommandLineAnswersHelpAndVersionAndRefusesWhatItCannotTake) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;  // in standard output, or standard error on failure
    } rows[] = {
        {{"--help"}, 0, "[FILE.wsa]"},
        {{"-h"}, 0, "--version"},
        {{"--help"}, 0, "--sheets"},
        {{"--version"}, 0, "radon-in-water 1.0.0"},
        {{"--no-such-option"}, 1, "no-such-option"},
        {{"a.wsa", "b.wsa"}, 1, "only one file can be opened at a time"},
    };
    for (const auto& row : rows) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(RADON_PROGRAM), row.arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), row.exitCode) << row.arguments.join(' ').toStdString();
        const QString output = QString::fromLocal8Bit(
            row.exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        EXPECT_TRUE(output.contains(QString::fromUtf8(row.output)))
            << row.arguments.join(' ').toStdString() << ": " << output.toStdString();
    }
}

// Over SSH there is no display: --help and --version still answer, and a
// command line the program cannot take is refused with its usage and exit
// status 1, instead of aborting because the toolkit finds nothing to
// connect to.
TEST(Startup, TheCommandLineIsAnsweredWithoutADisplay) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;  // in standard output, or standard error on failure
    } rows[] = {
        {{"--help"}, 0, "[FILE.wsa]"},
        {{"-h"}, 0, "--version"},
        {{"--version"}, 0, "radon-in-water 1.0.0"},
        {{"-v"}, 0, "radon-in-water 1.0.0"},
        {{"--bogus"}, 1, "bogus"},
        {{"--bogus"}, 1, "Usage: "},
        {{"a.wsa", "b.wsa"}, 1, "only one file can be opened at a time"},
        {{"--sheets", "a.csv", "b.csv"}, 1, "Usage: "},
        // The toolkit's own options are the toolkit's, read or not.
        {{"-style", "Fusion", "--version"}, 0, "radon-in-water 1.0.0"},
        {{"-platform", "offscreen", "--bogus"}, 1, "Unknown option 'bogus'."},
    };
    for (const auto& row : rows) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(RADON_PROGRAM), row.arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
            << row.arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitCode(), row.exitCode) << row.arguments.join(' ').toStdString();
        const QString output = QString::fromLocal8Bit(
            row.exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        EXPECT_TRUE(output.contains(QString::fromUtf8(row.output)))
            << row.arguments.join(' ').toStdString() << ": " << output.toStdString();
    }
}

// A command line with the toolkit's own options opens the window as before:
// nothing of it is refused as the program's.
TEST(Startup, TheToolkitsOwnOptionsStillOpenTheWindow) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RADON_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(30000));
    // A refused command line ends at once; a window runs until it is closed.
    EXPECT_FALSE(program.waitForFinished(3000))
        << program.exitCode() << ": " << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished(30000);
}

// The sample-sheet window is its own application to a dock: its desktop
// entry names the WM_CLASS the program gives it and the icon it shows, the
// variant installed beside the calculator's.
TEST(Startup, TheSheetWindowHasItsOwnDesktopEntryClassAndIcon) {
    QFile entry(QStringLiteral(RADON_RESOURCES_DIR "/" RADON_APP_ID ".SampleSheets.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nStartupWMClass=") +
                              QString::fromLatin1(radon::SheetWindowClass) + u'\n'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=" RADON_APP_ID ".SampleSheets\n")));
    QFile calculator(QStringLiteral(RADON_RESOURCES_DIR "/" RADON_APP_ID ".desktop"));
    ASSERT_TRUE(calculator.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(calculator.readAll())
                     .contains(QStringLiteral("StartupWMClass=") +
                               QString::fromLatin1(radon::SheetWindowClass)));

    const QImage installed(
        QStringLiteral(RADON_RESOURCES_DIR "/icons/" RADON_APP_ID ".SampleSheets.png"));
    ASSERT_FALSE(installed.isNull());
    TSheetWindow window;
    const QImage shown =
        window.windowIcon().pixmap(installed.size()).toImage().convertToFormat(installed.format());
    EXPECT_EQ(shown, installed);
}

}  // namespace
