// The record of jobs handed over and not yet seen done keeps the newest
// jobs only: recorded by this run past the cap, or left in the file past it
// by an older or another program, the oldest go at the next change and the
// newest stay, in the order they came.
#include "model/settings_store.h"
#include "printing/job_record.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using printing::RecordedJob;

// Job n, told apart by its identity.
RecordedJob Job(int n)
{
    RecordedJob j;
    j.printer = "kv-record";
    j.printerUri = "ipp://localhost/printers/kv-record";
    j.jobName = "計算書 " + std::to_string(n);
    char uuid[64];
    std::snprintf(uuid, sizeof uuid, "urn:uuid:00000000-0000-4000-8000-%012d", n);
    j.jobUuid = uuid;
    j.requestingUser = "kv";
    j.jobId = n;
    return j;
}

std::vector<std::string> Uuids(const std::vector<RecordedJob>& jobs)
{
    std::vector<std::string> out;
    for (const RecordedJob& j : jobs) out.push_back(j.jobUuid);
    return out;
}

// Jobs first..last, oldest first.
std::vector<std::string> Uuids(int first, int last)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) out.push_back(Job(n).jobUuid);
    return out;
}

// The record as another program of the user writes it.
void WriteRecord(const std::vector<RecordedJob>& jobs)
{
    QJsonArray list;
    for (const RecordedJob& j : jobs) {
        QJsonObject o;
        o["server"] = QString::fromStdString(j.server);
        o["printer"] = QString::fromStdString(j.printer);
        o["chosen"] = QString::fromStdString(j.chosen);
        o["printerUri"] = QString::fromStdString(j.printerUri);
        o["jobName"] = QString::fromStdString(j.jobName);
        o["jobUuid"] = QString::fromStdString(j.jobUuid);
        o["user"] = QString::fromStdString(j.requestingUser);
        o["jobId"] = j.jobId;
        o["serverTime"] = 0.0;
        list.append(o);
    }
    QJsonObject root;
    root["jobs"] = list;
    fs::create_directories(fs::path(printing::JobRecordPath()).parent_path());
    std::ofstream(printing::JobRecordPath(), std::ios::binary) << QJsonDocument(root).toJson().toStdString();
}

// The identities in the file, in its order: what the next start reads.
std::vector<std::string> UuidsInFile()
{
    std::ifstream in(printing::JobRecordPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(bytes.str())).object()["jobs"].toArray())
        out.push_back(v.toObject()["jobUuid"].toString().toStdString());
    return out;
}

class JobRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("kv-job-record-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The record is kept beside the settings: the test's own.
        model::SetUserSettingsFolder(QString::fromStdString(dir_.string()));
    }
    void TearDown() override
    {
        Clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Nothing recorded, in this run nor in the file.
    static void Clear()
    {
        printing::ForgetJobsOfThisRun();
        std::error_code ec;
        fs::remove(printing::JobRecordPath(), ec);
    }

private:
    fs::path dir_;
};

// Jobs 1..left in the file from before this run, then the next ones
// recorded by this run, then one settled: the file keeps the newest 50 at
// each change, oldest first, and this run reads what the file keeps.
TEST_F(JobRecord, TheNewestFiftyJobsAreKeptInOrder)
{
    const struct {
        const char* name;
        int left;      // in the file before this run
        int recorded;  // by this run
        int settled;   // then; 0: none
        int first, last, without;  // kept: first..last but `without`
    } cases[] = {
        {"51 recorded", 0, 51, 0, 2, 51, 0},
        {"52 recorded", 0, 52, 0, 3, 52, 0},
        {"51 recorded, one of them settled", 0, 51, 40, 2, 51, 40},
        {"50 in the file, one recorded", 50, 1, 0, 2, 51, 0},
        {"50 in the file, two recorded", 50, 2, 0, 3, 52, 0},
        {"a file of 55, one recorded", 55, 1, 0, 7, 56, 0},
        {"a file of 55, its newest settled", 55, 0, 55, 5, 54, 0},
        {"a file of 51, its oldest settled", 51, 0, 1, 2, 51, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        std::vector<RecordedJob> left;
        for (int n = 1; n <= c.left; ++n) left.push_back(Job(n));
        if (!left.empty()) WriteRecord(left);
        // A record left with more than the cap is read as it is.
        EXPECT_EQ(Uuids(printing::RecordedJobs()), Uuids(1, c.left));

        for (int n = c.left + 1; n <= c.left + c.recorded; ++n) printing::RecordJob(Job(n));
        if (c.settled > 0) printing::SettleJob(Job(c.settled).jobUuid);

        std::vector<std::string> kept = Uuids(c.first, c.last);
        if (c.without > 0) std::erase(kept, Job(c.without).jobUuid);
        EXPECT_EQ(UuidsInFile(), kept);
        // What the file let go of, this run's own jobs too, is gone.
        EXPECT_EQ(Uuids(printing::RecordedJobs()), kept);
    }
}

// A job recorded again (its number came) stays where it was among the
// newest, the file still at the cap.
TEST_F(JobRecord, AJobRecordedAgainKeepsItsPlace)
{
    for (int n = 1; n <= 51; ++n) printing::RecordJob(Job(n));
    RecordedJob again = Job(2);
    again.jobId = 200;
    printing::RecordJob(again);
    EXPECT_EQ(UuidsInFile(), Uuids(2, 51));
    const std::vector<RecordedJob> jobs = printing::RecordedJobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.front(), again);
}

}  // namespace
