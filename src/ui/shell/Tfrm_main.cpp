#include "Tfrm_main.h"

#include "AppContext.h"
#include "BusyWindow.h"
#include "ChildWindows.h"
#include "FileDialogs.h"
#include "NavigationBar.h"
#include "cli/LogFile.h"
#include "prompt/Prompt.h"
#include "data/Users.h"
#include "work/Rights.h"
#include "work/WorkshopBackup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressDialog>
#include <algorithm>
#include <QStatusBar>
#include <QTabBar>

namespace {

const QString kTitle = QStringLiteral("Talvik智能护栏系统");

QLabel* statusPanel(int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedWidth(width);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// The fixed message, then why (a foreign file, a full disk ...) on its own line.
QString withReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// A progress window for the files a backup fetches from (or a restore puts
// into) the file store: an FTP server can take a while for many diagrams.
class FileProgress {
public:
    FileProgress(QWidget* parent, const QString& action)
        : m_dialog(action, QString(), 0, 1, parent)
        , m_action(action)
    {
        m_dialog.setWindowTitle(QStringLiteral("提示"));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
    }

    BackupProgress callback()
    {
        return [this](int done, int total, const QString& name) {
            m_dialog.setMaximum(std::max(total, 1));
            m_dialog.setValue(done);
            m_dialog.setLabelText(QStringLiteral("%1 %2/%3\n%4").arg(m_action).arg(done + 1).arg(total).arg(name));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QProgressDialog m_dialog;
    QString m_action;
};

} // namespace

Tfrm_main::Tfrm_main(AppContext& ctx, std::unique_ptr<FileDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<QtFileDialogs>())
    , m_relaunch([] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); })
    , m_navigation(new NavigationBar)
    , m_clientPanel(new QMdiArea)
    , m_statusPanel1(statusPanel(300, this))
    , m_statusPanel2(statusPanel(50, this))
{
    setObjectName("frm_main");
    setWindowTitle(kTitle);
    resize(1280, 800);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navigation->setFixedWidth(225);
    layout->addWidget(m_navigation);
    layout->addWidget(m_clientPanel, 1);
    setCentralWidget(central);

    // Child windows fill the client panel, one tab each.
    m_clientPanel->setViewMode(QMdiArea::TabbedView);
    m_clientPanel->setTabsClosable(true);
    m_clientPanel->setTabsMovable(true);
    m_clientPanel->setDocumentMode(true);
    m_clientPanel->setBackground(QColor(0xf4, 0xf6, 0xf9));

    statusBar()->addWidget(m_statusPanel1);
    statusBar()->addWidget(m_statusPanel2);
    statusBar()->setSizeGripEnabled(false);

    buildNavigation();
    applyFunctionPermissions();
}

Tfrm_main::~Tfrm_main() = default;

void Tfrm_main::buildNavigation()
{
    auto open = [this](const char* instanceName) {
        return [this, instanceName] { openChildWindow(QString::fromLatin1(instanceName)); };
    };
    NavigationBar* nav = m_navigation;
    nav->addGroup(QStringLiteral("工程下料管理"));
    nav->addItem(QStringLiteral("工程管理"), open("frm_Quellar1"));
    nav->addItem(QStringLiteral("辅助下料"), open("frm_Feeding1"));
    nav->addGroup(QStringLiteral("工程图文档管理"));
    nav->addItem(QStringLiteral("图文档管理"), open("frm_mapDocumentManage1"));
    nav->addGroup(QStringLiteral("基础数据维护"));
    nav->addItem(QStringLiteral("主材管理"), open("frm_mainmaterial1"));
    nav->addItem(QStringLiteral("配件管理"), open("frm_Parts1"));
    nav->addItem(QStringLiteral("颜色管理"), open("frm_color1"));
    nav->addItem(QStringLiteral("工艺管理"), open("frm_craftwork1"));
    nav->addGroup(QStringLiteral("系统管理维护"));
    nav->addItem(QStringLiteral("用户及权限设置"), open("frm_user1"));
    nav->addItem(QStringLiteral("数据备份"), [this] { backupData(); });
    nav->addItem(QStringLiteral("数据恢复"), [this] { restoreData(); });
    nav->addItem(QStringLiteral("文件存储清理"), open("frm_storeSweep1"));
    nav->addGroup(QStringLiteral("帮助"));
    nav->addItem(QStringLiteral("关于"), [this] { about(); });
    nav->addCommand(QStringLiteral("注销"), [this] { logout(); });
    nav->addCommand(QStringLiteral("退出"), [this] { close(); });
}

// A user sees only what was granted: the workspace needs function 1, the
// groups of documents, base data and system management functions 3, 5, 6.
void Tfrm_main::applyFunctionPermissions()
{
    m_navigation->setItemVisible(QStringLiteral("辅助下料"), hasAutoFeed());
    m_navigation->setGroupVisible(QStringLiteral("工程图文档管理"), hasMapdocument());
    m_navigation->setGroupVisible(QStringLiteral("基础数据维护"), hasBaseData());
    m_navigation->setGroupVisible(QStringLiteral("系统管理维护"), hasSysManage());
}

QString Tfrm_main::aboutText() const
{
    return QStringList{kTitle, QStringLiteral("版本：%1").arg(QStringLiteral(GUARDRAIL_VERSION)),
                       QStringLiteral("配置文件：%1").arg(m_ctx.config.path.isEmpty() ? QStringLiteral("无 (使用默认设置)")
                                                                                    : m_ctx.config.path),
                       QStringLiteral("日志文件：%1").arg(logFilePath()),
                       QStringLiteral("报告问题时请附上日志文件。")}
        .join('\n');
}

void Tfrm_main::about()
{
    m_ctx.prompt.information(aboutText());
}

bool Tfrm_main::hasFunction(int funID) const
{
    // A function that cannot be read is not granted.
    try {
        return mayUseFunction(m_ctx.dm, m_ctx.session.CurrentUser.userID.toInt(), funID);
    } catch (const DbError&) {
        return false;
    }
}

bool Tfrm_main::hasAutoFeed() const { return hasFunction(kFunFeeding); }
bool Tfrm_main::hasQuote() const { return hasFunction(kFunQuotation); }
bool Tfrm_main::hasMapdocument() const { return hasFunction(kFunDocuments); }
bool Tfrm_main::hasBillData() const { return hasFunction(kFunBillData); }
bool Tfrm_main::hasBaseData() const { return hasFunction(kFunBaseData); }
bool Tfrm_main::hasSysManage() const { return hasFunction(kFunSystem); }

QMdiSubWindow* Tfrm_main::findSubWindow(const QString& instanceName) const
{
    for (QMdiSubWindow* sub : m_clientPanel->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == instanceName)
            return sub;
    }
    return nullptr;
}

QWidget* Tfrm_main::findChildWindow(const QString& instanceName) const
{
    QMdiSubWindow* sub = findSubWindow(instanceName);
    return sub ? sub->widget() : nullptr;
}

QList<QWidget*> Tfrm_main::childWindows() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : m_clientPanel->subWindowList()) {
        if (sub->widget())
            out << sub->widget();
    }
    return out;
}

QWidget* Tfrm_main::openChildWindow(const QString& instanceName)
{
    if (QMdiSubWindow* open = findSubWindow(instanceName)) {
        m_clientPanel->setActiveSubWindow(open);
        return open->widget();
    }
    QWidget* child = createChildWindow(instanceName, m_ctx, nullptr);
    if (!child)
        return nullptr;
    // Closing the window destroys it, whether the tab or the window itself
    // closes it; the next click creates a fresh one.
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_clientPanel->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(child, &QObject::destroyed, sub, [sub] { sub->close(); });
    sub->showMaximized();
    m_clientPanel->setActiveSubWindow(sub);
    return child;
}

void Tfrm_main::closeChildWindows()
{
    m_clientPanel->closeAllSubWindows();
}

QString Tfrm_main::statusText() const
{
    return m_statusPanel1->text();
}

void Tfrm_main::setStatusText(const QString& text)
{
    m_statusPanel1->setText(text);
}

void Tfrm_main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Tfrm_main::FormActivate()
{
    setStatusText(QStringLiteral("当前用户：") + m_ctx.session.CurrentUser.logname);
}

void Tfrm_main::logout()
{
    if (!m_ctx.prompt.question(QStringLiteral("确认注销吗？")))
        return;
    m_relaunch();   // a failure to start again is ignored: the process still ends
    close();
    QCoreApplication::quit();
}

void Tfrm_main::backupData()
{
    const QString path = m_dialogs->saveFileName(this, QStringLiteral("Bak文件(*.Bak)"), QStringLiteral("Bak"));
    if (path.isEmpty())
        return;
    setStatusText(QStringLiteral("正在备份数据库..."));
    WorkshopBackupResult r;
    {
        BusyWindow busy(this);
        FileProgress progress(this, QStringLiteral("正在从文件存储取文件"));
        r = backupWorkshop(m_ctx.dm, m_ctx.makeStore, path, progress.callback());
    }
    if (!r.ok) {
        // The status text stays, as a hint of what failed.
        m_ctx.prompt.error(withReason(QStringLiteral("文件写入错误！"), r.message));
        return;
    }
    m_ctx.prompt.information(r.message);
    setStatusText(QString());
}

void Tfrm_main::restoreData()
{
    if (!m_ctx.prompt.question(QStringLiteral("是否确定还原,请谨慎操作！")))
        return;
    const QString path = m_dialogs->openFileName(this, QString());
    if (path.isEmpty())
        return;
    if (!m_ctx.prompt.question(QStringLiteral("是否确定还原,还原后当前的数据将覆盖,请谨慎操作！")))
        return;
    // Open windows show data that is about to be replaced: close them first.
    closeChildWindows();
    setStatusText(QStringLiteral("正在恢复数据库..."));
    WorkshopRestoreResult r;
    {
        BusyWindow busy(this);
        FileProgress progress(this, QStringLiteral("正在把文件放回文件存储"));
        r = restoreWorkshop(m_ctx.dm, m_ctx.makeStore, path, progress.callback());
    }
    if (!r.ok) {
        m_ctx.prompt.error(withReason(QStringLiteral("数据库联接错误"), r.message));
        return;
    }
    m_ctx.prompt.information(r.message);
    setStatusText(QString());
}
