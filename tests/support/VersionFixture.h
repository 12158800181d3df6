#pragma once
// What the tests of earlier versions share: a user, a system administrator
// and a project, the connection acting as the user, a recording store, and
// the stored values a restore must give back.
#include "support/BillFixture.h"
#include "support/RecordingStore.h"
#include "support/TestDb.h"

#include "data/BillVersions.h"
#include "data/RecordSet.h"
#include "data/Users.h"
#include "work/BillSave.h"

// Every stored value of a bill row a restore must give back: all columns but
// the key and the time of the last write, the result rows, the findings.
inline std::string storedValues(const BillSnapshot& s)
{
    QStringList out;
    for (auto it = s.bill.begin(); it != s.bill.end(); ++it)
        if (it.key() != "DetailBillID" && it.key() != "billdate")
            out << it.key() + "=" + displayText(it.value()).trimmed();
    for (const StoredRow& r : s.results)
        for (auto it = r.begin(); it != r.end(); ++it)
            if (it.key() != "DetailBillID")
                out << "result." + it.key() + "=" + displayText(it.value()).trimmed();
    for (const StoredFinding& f : s.findings)
        out << "finding=" + f.rule + "/" + f.text;
    return out.join('\n').toStdString();
}

class VersionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        admin = insertTestUser(*dm, "root", QStringLiteral("管理员"));
        dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, ?)", {admin, int(kFunSystem)});
        project = insertTestProject(*dm, alice, QStringLiteral("阳光花园"));
        dm->setActor(alice, "alice");
    }

    StoreFactory stores()
    {
        return [this] { return std::make_unique<RecordingStore>(store); };
    }

    int alice = 0, admin = 0, project = 0;
    RecordingStore::State store;
};
