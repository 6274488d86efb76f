// The record store on the station's SQLite database: damaged JSON lines, server URLs, images
// kept once, what happens when the database cannot be written, and the export forms.

#include "pgserver.h"
#include "records/recordexport.h"
#include "records/recordstore.h"
#include "recordsamples.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray imageA = QByteArray(402, 'A');
const QByteArray imageB = QByteArray(402, 'B');

RecordsConfig localConfig(const QString &folder)
{
    return {folder + "/data/records.sqlite", {}, folder + "/spare"};
}

// One query on the file through a connection of its own.
QVariant queryFile(const QString &path, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "t");
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase("t");
    return value;
}

QList<OperationRecord> fallbackRecords(const QString &path)
{
    QFile f(path);
    QList<OperationRecord> list;
    for (const QByteArray &line :
         f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QByteArrayList()) {
        if (!line.isEmpty())
            list.append(recordFromJson(QJsonDocument::fromJson(line).object()).value());
    }
    return list;
}

} // namespace

class TestRecordStore : public QObject
{
    Q_OBJECT
private slots:
    void damagedJsonRefused();
    void serverUrl_data();
    void serverUrl();
    void imagesOncePerHash();
    void localFaults_data();
    void localFaults();
    void exportForms();
};

void TestRecordStore::damagedJsonRefused()
{
    const QJsonObject good =
        recordToJson(sampleRecord(RecordedOperation::Write, "1", 0, imageA), ImagesInJson::Include);
    QVERIFY(recordFromJson(good));
    const std::pair<const char *, QJsonValue> damage[] = {{"id", QJsonValue::Undefined},
                                                          {"written_image", QJsonValue::Undefined},
                                                          {"operation", "erase"},
                                                          {"result", "maybe"},
                                                          {"started", "yesterday"}};
    for (const auto &[key, value] : damage) {
        QJsonObject o = good;
        value.isUndefined() ? void(o.remove(key)) : void(o.insert(key, value));
        QVERIFY2(!recordFromJson(o), key);
    }
}

void TestRecordStore::serverUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // the URL shown, or "!" and part of the refusal
    QTest::newRow("socket") << "postgresql://line@localhost:5432/records?host=/run/pg"
                            << "postgresql://line@:5432/records?host=/run/pg";
    QTest::newRow("host") << "postgres://db.line.local:6543/k330?sslmode=require"
                          << "postgresql://db.line.local:6543/k330";
    QTest::newRow("password") << "postgresql://line:s3cret@server/records"
                              << "!~/.pgpass";
    QTest::newRow("password option") << "postgresql://server/db?password=s3cret"
                                     << "!PGPASSWORD";
    QTest::newRow("other scheme") << "mysql://server/records"
                                  << "!postgresql://";
    QTest::newRow("unknown option") << "postgresql://server/db?x=1"
                                    << "!неизвестный параметр x";
}

void TestRecordStore::serverUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QString error;
    const auto address = RecordsSettings::parseServerUrl(url, &error);
    QCOMPARE(address.has_value(), !expected.startsWith('!'));
    if (!address) {
        QVERIFY2(error.contains(expected.mid(1)) && !error.contains("s3cret"), qPrintable(error));
        return;
    }
    QCOMPARE(RecordsSettings::displayUrl(*address), expected);
    const auto again = RecordsSettings::parseServerUrl(expected, &error);
    QCOMPARE(again ? RecordsSettings::displayUrl(*again) : error, expected);
}

void TestRecordStore::imagesOncePerHash()
{
    QTemporaryDir dir;
    const RecordsConfig config = localConfig(dir.path());
    const QList<OperationRecord> records {
        sampleRecord(RecordedOperation::Read, "9", 0, imageA),
        sampleRecord(RecordedOperation::Write, "9", 1, imageA, imageB),
        sampleRecord(RecordedOperation::Read, "9", 2, imageB)};
    RecordStore store(config);
    for (const OperationRecord &r : records + QList {records[1]}) // the last one again
        QCOMPARE(store.append(r), RecordPlace::Station);
    QCOMPARE(queryFile(config.localPath, "SELECT COUNT(*) FROM images").toInt(), 2);
    QCOMPARE(queryFile(config.localPath, "SELECT COUNT(*) FROM records").toInt(), 3);
    QCOMPARE(queryFile(config.localPath, "PRAGMA journal_mode").toString(), "wal");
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
    const auto everyone = QFile::Permissions(0x7777);
    QVERIFY(QDir(dir.path()).mkpath("data") && QDir(dir.path()).mkpath("spare"));
    QVERIFY(QFile::setPermissions(dir.path(), everyone)
            && QFile::setPermissions(config.spareFallbackFolder, everyone));
    QFile file(config.localPath);
    if (fault == "corrupt")
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(randomBytes(8192, 7)) == 8192);
    if (fault == "newer")
        queryFile(config.localPath, "CREATE TABLE schema_version AS SELECT 99 AS version");
    file.close();
    QVERIFY(QFile::setPermissions(dir.path() + "/data",
                                  fault == "read-only" ? QFile::Permissions(0x5555) : everyone));
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QList<OperationRecord> records {
        sampleRecord(RecordedOperation::Read, "5", 0, imageA),
        sampleRecord(RecordedOperation::Write, "5", 1, imageA, imageB)};
    // As "nobody" where this test is root, which no permission stops.
    const QJsonObject result =
        QJsonDocument::fromJson(runUnprivileged([&] {
            QJsonArray notices;
            QJsonArray places;
            RecordStore store(config, [&notices](const QString &text) { notices.append(text); });
            for (const OperationRecord &r : records)
                places.append(int(store.append(r)));
            const QString path =
                fault == "read-only" ? store.spareFallbackPath() : store.fallbackPath();
            return QJsonDocument(
                       QJsonObject {{"notices", notices}, {"places", places}, {"path", path}})
                .toJson();
        })).object();
    QCOMPARE(result["places"].toArray(),
             QJsonArray({int(RecordPlace::Fallback), int(RecordPlace::Fallback)}));
    const QString notice =
        result["notices"].toArray().size() == 1 ? result["notices"][0].toString() : "";
    const QString fallback = result["path"].toString();
    QVERIFY2(notice.contains(message) && notice.contains(fallback), qPrintable(notice)); // once
    const QList<OperationRecord> kept = fallbackRecords(fallback);
    QVERIFY(kept.size() == 2 && sameRecord(kept[0], records[0]) && sameRecord(kept[1], records[1]));
    if (fault == "newer") {
        QFile again(config.localPath);
        QVERIFY(again.open(QIODevice::ReadOnly) && again.readAll() == before); // nothing written
        return;
    }
    // Once the database can be written, the next store takes the fallback records in.
    QVERIFY(QFile::setPermissions(dir.path() + "/data", everyone));
    QFile::remove(config.localPath);
    QCOMPARE(runUnprivileged([&config] {
                 return QByteArray::number(
                     RecordStore(config).history({}).value_or(QList<StoredRecord>()).size());
             }),
             "2");
    QVERIFY(fallbackRecords(fallback).isEmpty());
}

void TestRecordStore::exportForms()
{
    StoredRecord s {sampleRecord(RecordedOperation::Verify, "3", 0), sha256Hex(imageA), {}};
    s.record.outcome = RecordedOutcome::Differs;
    s.record.differingBytes = 4;
    s.record.message = "a, \"b\"\nc";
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
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
