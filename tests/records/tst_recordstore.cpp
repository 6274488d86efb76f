// The record store on the station's SQLite database: the JSON form, server URLs, images kept
// once, what happens when the database cannot be written, the export forms and the recorder
// thread.

#include "pgserver.h"
#include "records/recorder.h"
#include "records/recordexport.h"
#include "records/recordstore.h"
#include "recordsamples.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray imageA = QByteArray(402, 'A');
const QByteArray imageB = QByteArray(402, 'B');

RecordsConfig localConfig(const QString &folder)
{
    RecordsConfig c;
    c.localPath = folder + QStringLiteral("/data/records.sqlite");
    c.spareFallbackFolder = folder + QStringLiteral("/spare");
    return c;
}

// Runs one query on the file through a connection of its own.
QVariant queryFile(const QString &path, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return value;
}

QList<OperationRecord> fallbackRecords(const QString &path)
{
    QFile f(path);
    QList<OperationRecord> list;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.isEmpty())
                list.append(recordFromJson(QJsonDocument::fromJson(line).object()).value());
        }
    }
    return list;
}

} // namespace

class TestRecordStore : public QObject
{
    Q_OBJECT
private slots:
    void jsonForm_data();
    void jsonForm();
    void serverUrl_data();
    void serverUrl();
    void imagesOncePerHash();
    void localFaults_data();
    void localFaults();
    void exportForms();
    void recorderKeepsOrder();
};

void TestRecordStore::jsonForm_data()
{
    QTest::addColumn<OperationRecord>("record");
    QTest::addColumn<QString>("key"); // changed before reading back; empty: none
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
    QTest::addColumn<bool>("valid");
    OperationRecord failed = sampleRecord(RecordedOperation::LoadFirmware, "77", 3);
    failed.outcome = RecordedOutcome::Failed;
    failed.message = QStringLiteral("Ошибка \"записи\",\nномер −5");
    failed.mode = QStringLiteral("boot");
    const auto write = sampleRecord(RecordedOperation::Write, "1-2-3-4", 2, imageA, imageB);
    QTest::newRow("read") << sampleRecord(RecordedOperation::Read, "1-2-3-4", 1, imageA)
                          << QString() << QJsonValue() << true;
    QTest::newRow("write") << write << QString() << QJsonValue() << true;
    QTest::newRow("failed load") << failed << QString() << QJsonValue() << true;
    QTest::newRow("no id") << write << "id" << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("no images") << write << "written_image" << QJsonValue(QJsonValue::Undefined)
                               << false;
    QTest::newRow("bad operation") << write << "operation" << QJsonValue("erase") << false;
    QTest::newRow("bad result") << write << "result" << QJsonValue("maybe") << false;
    QTest::newRow("bad time") << write << "started" << QJsonValue("yesterday") << false;
}

void TestRecordStore::jsonForm()
{
    QFETCH(OperationRecord, record);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, valid);
    QJsonObject o = recordToJson(record, ImagesInJson::Include);
    QCOMPARE(o.value("written_image_sha256").toString(), sha256Hex(record.writtenImage));
    if (value.isUndefined())
        o.remove(key);
    else if (!key.isEmpty())
        o.insert(key, value);
    const auto back = recordFromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object());
    QCOMPARE(back.has_value(), valid);
    if (valid)
        QVERIFY(sameRecord(*back, record));
    QVERIFY(!recordToJson(record, ImagesInJson::Omit).contains("read_image"));
}

void TestRecordStore::serverUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("message"); // part of the refusal
    QTest::newRow("socket") << "postgresql://line@localhost:5432/records?host=/run/pg"
                            << "/run/pg" << 5432 << "line"
                            << "records"
                            << "";
    QTest::newRow("host") << "postgresql://k330@db.line.local:6543/k330"
                          << "db.line.local" << 6543 << "k330"
                          << "k330"
                          << "";
    QTest::newRow("no user") << "postgres://server/records"
                             << "server" << -1 << ""
                             << "records"
                             << "";
    QTest::newRow("password") << "postgresql://line:s3cret@server/records"
                              << "" << 0 << ""
                              << ""
                              << "~/.pgpass";
    QTest::newRow("empty password") << "postgresql://line:@server/records"
                                    << "" << 0 << ""
                                    << ""
                                    << "PGPASSWORD";
    QTest::newRow("password option") << "postgresql://server/db?password=s3cret"
                                     << "" << 0 << ""
                                     << ""
                                     << "PGSERVICEFILE";
    QTest::newRow("other scheme") << "mysql://server/records"
                                  << "" << 0 << ""
                                  << ""
                                  << "postgresql://";
    QTest::newRow("no database") << "postgresql://server"
                                 << "" << 0 << ""
                                 << ""
                                 << "postgresql://";
    QTest::newRow("unknown option") << "postgresql://server/db?application_name=x"
                                    << "" << 0 << ""
                                    << ""
                                    << "application_name";
}

void TestRecordStore::serverUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, message);
    QString error;
    const auto address = RecordsSettings::parseServerUrl(url, &error);
    QCOMPARE(address.has_value(), !host.isEmpty());
    if (!address) {
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(!error.contains("s3cret"), qPrintable(error));
        return;
    }
    QCOMPARE(address->host, host);
    QTEST(address->port, "port");
    QTEST(address->user, "user");
    QTEST(address->database, "database");
    const auto again =
        RecordsSettings::parseServerUrl(RecordsSettings::displayUrl(*address), &error);
    QVERIFY(again);
    QCOMPARE(RecordsSettings::displayUrl(*again), RecordsSettings::displayUrl(*address));
    QCOMPARE(again->host, host);
}

void TestRecordStore::imagesOncePerHash()
{
    QTemporaryDir dir;
    const RecordsConfig config = localConfig(dir.path());
    const QList<OperationRecord> records {
        sampleRecord(RecordedOperation::Read, "9", 0, imageA),
        sampleRecord(RecordedOperation::Write, "9", 1, imageA, imageB),
        sampleRecord(RecordedOperation::Read, "9", 2, imageB)};
    {
        RecordStore store(config);
        for (const OperationRecord &r : records)
            QCOMPARE(store.append(r), RecordPlace::Station);
        QCOMPARE(store.append(records[1]), RecordPlace::Station); // the same id again
    }
    QCOMPARE(queryFile(config.localPath, "SELECT COUNT(*) FROM images").toInt(), 2);
    QCOMPARE(queryFile(config.localPath, "SELECT COUNT(*) FROM records").toInt(), 3);
    QCOMPARE(queryFile(config.localPath, "PRAGMA journal_mode").toString(), "wal");
    RecordDatabase db;
    QCOMPARE(db.openFile(config.localPath), OpenResult::Open);
    for (const OperationRecord &r : records)
        QVERIFY(sameRecord(db.record(r.id).value().record, r));
}

void TestRecordStore::localFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("corrupted file") << "corrupt"
                                    << "не является базой журнала";
    QTest::newRow("newer schema") << "newer"
                                  << "более новой версией программы (схема 99";
    QTest::newRow("read-only folder") << "read-only"
                                      << "нет права записи в папку";
}

void TestRecordStore::localFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const RecordsConfig config = localConfig(dir.path());
    QVERIFY(QDir(dir.path()).mkpath("data") && QDir(dir.path()).mkpath("spare"));
    const auto everyone = QFile::Permissions(0x7777);
    QVERIFY(QFile::setPermissions(dir.path(), everyone)
            && QFile::setPermissions(config.spareFallbackFolder, everyone));
    QFile file(config.localPath);
    if (fault == "corrupt") {
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(randomBytes(8192, 7)) == 8192);
        file.close();
    } else if (fault == "newer") {
        queryFile(config.localPath, "CREATE TABLE schema_version (version INTEGER)");
        queryFile(config.localPath, "INSERT INTO schema_version VALUES (99)");
    }
    QVERIFY(QFile::setPermissions(dir.path() + "/data",
                                  fault == "read-only" ? QFile::Permissions(0x5555) : everyone));
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QList<OperationRecord> records {
        sampleRecord(RecordedOperation::Read, "5", 0, imageA),
        sampleRecord(RecordedOperation::Write, "5", 1, imageA, imageB)};
    // Run as "nobody" where this test is root, which no permission stops.
    const QJsonObject result =
        QJsonDocument::fromJson(runUnprivileged([&] {
            QJsonArray notices;
            QJsonArray places;
            RecordStore store(config, [&notices](const QString &text) { notices.append(text); });
            for (const OperationRecord &r : records)
                places.append(int(store.append(r)));
            const QString fallback =
                fault == "read-only" ? store.spareFallbackPath() : store.fallbackPath();
            return QJsonDocument(QJsonObject {{"notices", notices},
                                              {"places", places},
                                              {"fallback", fallback}})
                .toJson();
        })).object();
    QCOMPARE(result.value("places").toArray(),
             QJsonArray({int(RecordPlace::Fallback), int(RecordPlace::Fallback)}));
    const QJsonArray notices = result.value("notices").toArray();
    QCOMPARE(notices.size(), 1); // warned once
    QVERIFY2(notices[0].toString().contains(message), qPrintable(notices[0].toString()));
    const QString fallback = result.value("fallback").toString();
    QVERIFY2(notices[0].toString().contains(fallback), qPrintable(notices[0].toString()));
    const QList<OperationRecord> kept = fallbackRecords(fallback);
    QCOMPARE(kept.size(), 2);
    QVERIFY(sameRecord(kept[0], records[0]) && sameRecord(kept[1], records[1]));
    if (fault == "newer") {
        QFile again(config.localPath);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before); // nothing written
        return;
    }
    // Once the database can be written, the next store takes the fallback records in.
    QVERIFY(QFile::setPermissions(dir.path() + "/data", everyone));
    QFile::remove(config.localPath);
    const QByteArray taken = runUnprivileged([&config] {
        RecordStore store(config);
        return QByteArray::number(store.history({}).value_or(QList<StoredRecord>()).size());
    });
    QCOMPARE(taken, "2");
    QVERIFY(fallbackRecords(fallback).isEmpty());
}

void TestRecordStore::exportForms()
{
    StoredRecord s {sampleRecord(RecordedOperation::Verify, "3", 0, imageA), sha256Hex(imageA), {}};
    s.record.outcome = RecordedOutcome::Differs;
    s.record.differingBytes = 4;
    s.record.message = QStringLiteral("a, \"b\"\nc");
    s.record.readImage.clear(); // as a history query returns it
    const QByteArray csv = recordsToCsv({s, s});
    QVERIFY(csv.startsWith("id,started,ended,station,operator,program_version,port_path,model,"
                           "serial,cpu_id,firmware_version,operation,mode,file,file_sha256,result,"
                           "differing_bytes,message,duration_ms,read_image_sha256,"
                           "written_image_sha256\r\n"));
    QCOMPARE(csv.count("\r\n"), 3);
    QCOMPARE(csv.count(",\"/home/op/конфиг, \"\"копия\"\".mcd\","), 2);
    QCOMPARE(
        csv.count(",differs,4,\"a, \"\"b\"\"\nc\",1234," + sha256Hex(imageA).toUtf8() + ",\r\n"),
        2);
    const QJsonArray array = QJsonDocument::fromJson(recordsToJson({s})).array();
    QCOMPARE(array.size(), 1);
    QCOMPARE(array[0]["read_image_sha256"].toString(), sha256Hex(imageA));
    QCOMPARE(array[0]["message"].toString(), s.record.message);
    QVERIFY(!array[0].toObject().contains("read_image"));
}

void TestRecordStore::recorderKeepsOrder()
{
    QTemporaryDir dir;
    const RecordsConfig config = localConfig(dir.path());
    QList<QUuid> ids;
    auto recorder = std::make_unique<Recorder>(config);
    QSignalSpy stored(recorder.get(), &Recorder::stored);
    for (int i = 0; i < 25; ++i) {
        const OperationRecord r = sampleRecord(RecordedOperation::Read, "8", i, imageA);
        ids.append(r.id);
        recorder->submit(r);
        if (i == 19)
            QTRY_COMPARE(stored.count(), 20);
    }
    recorder.reset(); // stores the last five before it returns
    QCOMPARE(stored.count(), 20);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(stored[i][0].toUuid(), ids[i]);
        QCOMPARE(stored[i][1].value<RecordPlace>(), RecordPlace::Station);
    }
    RecordStore store(config);
    QList<QUuid> newestFirst;
    for (const StoredRecord &s : store.history({}).value())
        newestFirst.prepend(s.record.id);
    QCOMPARE(newestFirst, ids);
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
