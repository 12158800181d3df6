// A Config.ini guardrailctl cannot use, or a source it cannot read, stops the
// command with exit code 1 and exactly one line on stderr, and never falls
// back to the default SQLite database a script did not ask for.
#include "support/CtlRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ConfigFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        env.insert("XDG_DATA_HOME", work.filePath("data"));
        env.insert("GUARDRAIL_PASSWORD", "pw");   // the configuration fails before the sign-in
    }

    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(work.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }

    // The default database would be a file somewhere under XDG_DATA_HOME.
    bool defaultDatabaseCreated() const
    {
        QDirIterator it(work.filePath("data"), QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    }

    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(ConfigFailureTest, UnusableConfigIsOneLineAndTouchesNoDefaultDatabase)
{
    const QString sqlite = "[Database]\nDriver=SQLITE\nDatabase=" + work.filePath("g.db") + "\n";
    const struct {
        const char* name;
        QString config;    // the --config argument
        QStringList command;
        QString message;   // the one line on stderr
    } cases[] = {
        {"missing file", work.filePath("nothere.ini"), {"totals", "--project", "1", "--as", "li"},
         "no configuration file " + work.filePath("nothere.ini")},
        {"a folder", work.path(), {"user", "list", "--as", "li"}, "cannot read the configuration file " + work.path()},
        {"mistyped driver", write("oracle.ini", "[Database]\nDriver=QPSLQ\nDatabase=x\n"), {"init"},
         "unknown database driver QPSLQ in " + work.filePath("oracle.ini") + " (SQLITE or QPSQL)"},
        {"unreachable server",
         write("down.ini", "[Database]\nDriver=QPSQL\nDataSource=127.0.0.1:1\nDatabase=GuardrailProject\n"),
         {"init"}, {}},
        {"folder as pieces", write("sqlite.ini", sqlite.toUtf8()), {"cutplan", "--pieces", work.path()},
         "cannot read " + work.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = runGuardrailctl(QStringList{"--config", c.config} + c.command, env);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // PostgreSQL's own text spans lines; it reaches the script as one.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.err.trimmed().toStdString(), c.message.toStdString());
        }
        EXPECT_FALSE(defaultDatabaseCreated());
    }
}

// A command that needs no configuration runs whatever --config names.
TEST_F(ConfigFailureTest, LayoutNeedsNoConfig)
{
    const CtlResult r = runGuardrailctl({"--config", work.filePath("nothere.ini"), "layout"}, env, 60000,
                                        R"({"Guardraillen": 2400})" "\n");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << "the line failed: " << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("{\"error\"")) << r.out.toStdString();
}

} // namespace
