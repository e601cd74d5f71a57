// SPDX-License-Identifier: Apache-2.0
#include "service/ServiceFixture.h"
#include "support/postgres/LossyProxy.h"

#include "service/store/Query.h"
#include "support/TestProgram.h"

using namespace testservice;
using service::Connection;
using service::Query;
using service::Store;
using service::StoreError;
using service::StoreOptions;
using service::StorePtr;
using service::Transaction;
using support::LossyProxy;
using ELoss = LossyProxy::ELoss;

namespace
{

/// The fixture's database through a proxy.
struct Behind {
    explicit Behind(ServiceFixture& fixture, int reconnectMs = 30000)
        : proxy(fixture.path("").toStdString(), qgetenv("QAV_TEST_POSTGRES").toStdString()),
          service(fixture.locationThrough(fixture.path("")), optionsWith(reconnectMs))
    {
    }

    service::DataEngine& east() { return service.engine(); }

    LossyProxy proxy;
    support::RealService service;

private:
    static StoreOptions optionsWith(int reconnectMs)
    {
        StoreOptions options;
        options.reconnectMs = reconnectMs;
        return options;
    }
};

bool says(const utils::NVError& error, const char* text)
{
    if (error.errorMsg().find(text) != std::string::npos) {
        return true;
    }
    qInfo("%s", error.errorMsg().c_str());
    return false;
}

utils::NVError errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const StoreError& failure) {
        return failure.error();
    }
    return {};
}

} // namespace

/// What only a database on a server can suffer.
class PostgresTest : public QObject
{
    Q_OBJECT

private slots:
    void lostConnectionIsMadeGoodForWhateverWasNotCommitted_data()
    {
        const support::DataRows<QByteArray> row("statement");
        for (const char* statement : {"BEGIN", "SAVEPOINT", "EXECUTE", "INSERT INTO audit", "RELEASE"}) {
            row(statement, QByteArray(statement));
        }
    }
    void lostConnectionIsMadeGoodForWhateverWasNotCommitted()
    {
        QFETCH(QByteArray, statement);
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Behind behind(fixture);
        for (const ELoss loss : {ELoss::BeforeServer, ELoss::AfterServer}) {
            // A statement is prepared once for each connection, so the loss needs a new one.
            behind.proxy.setAway(true);
            behind.proxy.setAway(false);
            behind.proxy.loseAt(statement.toStdString(), loss);
            const std::string name = loss == ELoss::BeforeServer ? "一" : "二";
            COMPARE_CODE(operate(behind.east(), session, EZvDataOperation::Add, group(name, First, {future("8001")})),
                         EErrorCode::Success);
            QVERIFY(behind.proxy.hasLost());
        }
        QCOMPARE(fixture.number("SELECT count(*) FROM account_group"), 2);
        QCOMPARE(fixture.number("SELECT count(*) FROM audit"), 2);
    }

    void operationWithAnIdIsAppliedOnceWhateverBecomesOfItsCommit()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Behind behind(fixture);
        for (const ELoss loss : {ELoss::BeforeServer, ELoss::AfterServer}) {
            const std::string name = loss == ELoss::BeforeServer ? "一" : "二";
            behind.proxy.loseAt("; COMMIT", loss);
            COMPARE_CODE(
                operate(behind.east(), session, EZvDataOperation::Add, group(name, First, {future("8001")}), name),
                EErrorCode::Success);
            QVERIFY(behind.proxy.hasLost());
        }
        QCOMPARE(fixture.number("SELECT count(*) FROM account_group"), 2);
        QCOMPARE(fixture.number("SELECT count(*) FROM audit"), 2);
        QCOMPARE(fixture.number("SELECT count(*) FROM operation_log"), 2);
    }

    void operationWithoutAnIdIsNotTriedAgainAfterALostCommit()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Behind behind(fixture);
        int stored = 0;
        for (const ELoss loss : {ELoss::BeforeServer, ELoss::AfterServer}) {
            behind.proxy.loseAt("; COMMIT", loss);
            const service::Reply reply =
                operate(behind.east(), session, EZvDataOperation::Add, group("组", First, {future("8001")}));
            COMPARE_CODE(reply, EErrorCode::StorageFailure);
            QVERIFY(says(reply.error, "无法确定操作是否已执行"));
            stored += loss == ELoss::AfterServer ? 1 : 0;
            QTRY_COMPARE(fixture.number("SELECT count(*) FROM account_group"), stored);
        }
    }

    void queryIsReadAgainOverANewConnection()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        fixture.storedGroup("组");
        Behind behind(fixture);
        for (const char* statement : {"BEGIN", "app_user", "account_group_member", "account_group"}) {
            behind.proxy.setAway(true);
            behind.proxy.setAway(false);
            behind.proxy.loseAt(statement, ELoss::AfterServer);
            const auto reply = query(behind.east(), session, nvservice::DataType::AccountGroup);
            COMPARE_CODE(reply, EErrorCode::Success);
            QCOMPARE(reply.totalCount, 1);
            QVERIFY(behind.proxy.hasLost());
        }
    }

    void serverThatStaysAwayIsATypedErrorAndIsFoundAgain()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Behind behind(fixture, 200);
        behind.proxy.setAway(true);
        const auto add = group("组", First, {future("8001")});
        service::Reply reply = operate(behind.east(), session, EZvDataOperation::Add, add, "once");
        COMPARE_CODE(reply, EErrorCode::StorageFailure);
        QVERIFY(says(reply.error, "连接"));
        reply = query(behind.east(), session, nvservice::DataType::AccountGroup);
        COMPARE_CODE(reply, EErrorCode::StorageFailure);
        QVERIFY(says(reply.error, "连接"));
        QCOMPARE(static_cast<int>(behind.east().logIn("admin", "x").error.code()),
                 static_cast<int>(EErrorCode::StorageFailure));

        behind.proxy.setAway(false);
        COMPARE_CODE(operate(behind.east(), session, EZvDataOperation::Add, add, "once"), EErrorCode::Success);
        QCOMPARE(query(behind.east(), session, nvservice::DataType::AccountGroup).totalCount, 1);
    }

    void commitThatIsLostForGoodIsSaidToBeUnknown()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Behind behind(fixture, 0);
        behind.proxy.loseAt("; COMMIT", ELoss::AfterServer);
        const auto add = group("组", First, {future("8001")});
        const service::Reply reply = operate(behind.east(), session, EZvDataOperation::Add, add, "once");
        COMPARE_CODE(reply, EErrorCode::StorageFailure);
        QVERIFY(says(reply.error, "无法确定操作是否已执行"));
        // Who sends it again learns what became of it.
        COMPARE_CODE(operate(behind.east(), session, EZvDataOperation::Add, add, "once"), EErrorCode::Success);
        QCOMPARE(fixture.number("SELECT count(*) FROM account_group"), 1);
    }

    void connectionsThatTheServerHasClosedAreReplaced()
    {
        ServiceFixture fixture;
        const auto session = fixture.admin();
        Connection other(fixture.store().options(), "other");
        for (int round = 0; round < 3; ++round) {
            Query(other, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                         " WHERE datname = current_database() AND pid <> pg_backend_pid()")
                .run();
            const auto add = group("组" + std::to_string(round), First, {future("8001")});
            COMPARE_CODE(operate(fixture.east(), session, EZvDataOperation::Add, add), EErrorCode::Success);
            Query(other, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                         " WHERE datname = current_database() AND pid <> pg_backend_pid()")
                .run();
            QCOMPARE(query(fixture.east(), session, nvservice::DataType::AccountGroup).totalCount, round + 1);
        }
    }

    void writersOfOneServerWaitForEachOtherAndForNobodyElse()
    {
        StoreOptions options;
        options.busyTimeoutMs = 100;
        ServiceFixture fixture(options);
        const auto eastern = fixture.admin();
        const auto western = fixture.session("western", everyRight(), None, 1);
        Connection other(fixture.store().options(), "other");
        const auto add = group("组", First, {future("8001")});
        {
            const Transaction transaction(other, fixture.server(0).id);
            const service::Reply reply = operate(fixture.east(), eastern, EZvDataOperation::Add, add);
            COMPARE_CODE(reply, EErrorCode::StorageFailure);
            QVERIFY(says(reply.error, "占用"));
            COMPARE_CODE(operate(fixture.west(), western, EZvDataOperation::Add, add), EErrorCode::Success);
        }
        {
            const Transaction transaction(other, Transaction::EKind::Write);
            COMPARE_CODE(operate(fixture.west(), western, EZvDataOperation::Add, add), EErrorCode::StorageFailure);
        }
        COMPARE_CODE(operate(fixture.east(), eastern, EZvDataOperation::Add, add), EErrorCode::Success);
    }

    void statementThatTakesTooLongIsStopped()
    {
        const TestDatabase database;
        StoreOptions options;
        options.location = database.location();
        options.statementTimeoutMs = 50;
        Connection connection(options, "slow");
        QVERIFY(says(errorOf([&] { connection.exec("SELECT pg_sleep(60)"); }), "超时"));
        QVERIFY(!connection.isLost());
        connection.exec("SELECT 1");
    }

    void commitWaitsForTheDiskWhateverTheServerSays()
    {
        const TestDatabase database;
        StoreOptions options;
        for (const auto& [asked, used] : {std::pair("off", "on"), {"local", "on"}, {"remote_apply", "remote_apply"}}) {
            options.location = database.location() + "&options=-c%20synchronous_commit%3D" + asked;
            Connection connection(options, "commit");
            Query query(connection, "SELECT current_setting('synchronous_commit')");
            QVERIFY(query.runAndNext());
            QCOMPARE(query.text(0), std::string(used));
        }
    }

    void brokenReferencesAndIndexesAreFound()
    {
        ServiceFixture fixture;
        fixture.storedGroup("组");
        QVERIFY(fixture.store().checkIntegrity().isSuccess());
        StoreOptions options;
        options.location = QString(fixture.location()).replace("qav@", "postgres@");
        Connection owner(options, "owner");
        owner.exec("SET session_replication_role = replica; DELETE FROM account_group");
        QVERIFY(says(fixture.store().checkIntegrity(), "数据引用不完整"));
        owner.exec("DELETE FROM account_group_member; DELETE FROM group_risk_config");
        QVERIFY(fixture.store().checkIntegrity().isSuccess());
        // Entries for rows of another name.
        owner.exec("UPDATE pg_index SET indisready = false, indisvalid = true"
                   " WHERE indexrelid = 'audit_by_record'::regclass");
        owner.exec("INSERT INTO audit (server_id, at, login, operation, data_type, record_key, operation_id, outcome,"
                   " message) VALUES (1, 1, 'x', 0, 0, 'k', '', 0, '')");
        owner.exec("UPDATE pg_index SET indisready = true WHERE indexrelid = 'audit_by_record'::regclass");
        QVERIFY(!fixture.store().checkIntegrity().isSuccess());
    }

    void hostsThatAreDownArePassedOver()
    {
        ServiceFixture fixture;
        StoreOptions options;
        options.location = fixture.locationThrough("/no/such/folder," + qgetenv("QAV_TEST_POSTGRES"));
        utils::NVError error;
        const StorePtr store = Store::open(options, error);
        QVERIFY2(store, error.errorMsg().c_str());
        QCOMPARE(store->subSystems(error).size(), std::size_t{2});
    }

    void wrongLocationIsAnErrorThatKeepsThePassword_data()
    {
        const support::DataRows<QString> row("location");
        const QString folder = qgetenv("QAV_TEST_POSTGRES");
        row("port", "postgresql://qav:geheim@host:many/x");
        row("option", "postgresql://qav:geheim@/x?colour=red");
        row("semicolon", "postgresql://qav:geheim@/x?application_name=a%3Bb");
        row("no server", "postgresql://qav:geheim@127.0.0.1:1/x");
        row("no database", "postgresql://qav:geheim@/nothing?host=" + folder);
        row("no user", "postgres://nobody:geheim@/postgres?host=" + folder);
    }
    void wrongLocationIsAnErrorThatKeepsThePassword()
    {
        QFETCH(QString, location);
        StoreOptions options;
        options.location = location;
        utils::NVError error;
        QVERIFY(!Store::open(options, error));
        QVERIFY(says(error, "数据库"));
        QVERIFY2(error.errorMsg().find("geheim") == std::string::npos, error.errorMsg().c_str());
    }

    void passwordWithEverySignIsHandedOnWhole()
    {
        // A trusting server takes any password, so this is only about reaching it.
        const TestDatabase database;
        StoreOptions options;
        options.location = QString("postgresql://qav:a%27b%5C%3B%20%3D%22@/") + database.location().section('/', 3);
        utils::NVError error;
        QVERIFY2(Store::open(options, error), error.errorMsg().c_str());
    }
};

TEST_WITHOUT_WIDGETS(PostgresTest)
#include "tst_postgres.moc"
