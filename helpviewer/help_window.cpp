/*
 * Shows help pages in a browser widget whose navigation state drives the toolbar and the window
 * caption. Page changes started by this window go through showPage, which sets the browser's
 * source; the browser then fetches page and pictures through loadResource and reports back by
 * signals. Those signals enable the back and forward actions and call updateTitle. A page that
 * cannot be loaded still yields a document, so the user sees a reason instead of a blank view.
 */
#include "helpviewer/help_window.h"

#include "common/bounded_file.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTextDocument>
#include <QShortcut>
#include <QToolBar>
#include <QUrl>

namespace kx {

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // Pages and pictures on disk come through the bounded reader: a FIFO or device in a
    // page's place is refused instead of hanging the viewer.
    const QUrl url = name.isRelative() && source().isValid() ? source().resolved(name) : name;
    // Stays invalid until something is loaded. An empty file still makes it valid and is shown as
    // an empty page, not as a missing one.
    QVariant data;
    QString refused;
    if (url.isLocalFile()) {
        QByteArray bytes;
        FileStatus status;
        // On failure refused holds the reader's reason. It is cleared for a file that does not
        // exist, so that the profile's missing-page text is used below; other refusals show their
        // own reason.
        if (readBoundedFile(url.toLocalFile(), file_limit::HelpPage, &bytes, &refused, &status))
            data = bytes;
        else if (status.check == FileCheck::Missing)
            refused.clear();
    } else {
        data = QTextBrowser::loadResource(type, name);
    }
    // Only a page gets the substitute message. For a picture or style sheet the invalid value goes
    // back to the browser, since HTML would be of no use there.
    if (type != QTextDocument::HtmlResource || data.isValid())
        return data;
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    const QString text = missingText_.isEmpty() ? QStringLiteral("%1") : missingText_;
    // Escaping comes after the path is inserted, so characters such as & or < in a file name or in
    // the profile's text appear literally.
    return QStringLiteral("<html><body><h2 style=\"color:#a02020\">%1</h2></body></html>")
        .arg((refused.isEmpty() ? text.arg(where) : refused).toHtmlEscaped());
}

// The order matters: the missing-page text and the signal connections must be in place before the
// first showPage, or a missing first page would lack its message and the actions could miss a
// change.
HelpWindow::HelpWindow(const HelpProfile& profile, const QString& page, QWidget* parent)
    : QMainWindow(parent), profile_(profile), home_(helpHomeFor(page)) {
    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("browser"));
    browser_->setMissingPageText(profile_.missingPage);
    setCentralWidget(browser_);

    QToolBar* bar = addToolBar(QStringLiteral("navigation"));
    bar->setObjectName(QStringLiteral("navigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), profile_.back);
    forward_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), profile_.forward);
    homeAct_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), profile_.home);
    back_->setShortcut(QKeySequence::Back);
    forward_->setShortcut(QKeySequence::Forward);
    // There is no history yet; from here on only the browser's availability signals switch these
    // two actions.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(homeAct_, &QAction::triggered, this, [this] { showPage(home_); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

    // Escape and Ctrl+W close the viewer.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    resize(820, 620);
    showPage(page);
    updateTitle();
}

// The path is made absolute because the browser resolves a page's relative links and pictures
// against this URL.
void HelpWindow::showPage(const QString& path) {
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void HelpWindow::showPageInFront(const QString& path) {
    showPage(path);
    // Only a minimized window is restored, because showNormal would also shrink a maximized one.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void HelpWindow::updateTitle() {
    const QString pageTitle = browser_->documentTitle().trimmed();
    setWindowTitle(pageTitle.isEmpty() ? profile_.title : profile_.title + QStringLiteral(" – ") + pageTitle);
}

}  // namespace kx
