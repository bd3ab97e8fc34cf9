// The job record's file as another program of the user writes it (another
// computer's, or one that follows its jobs itself).
#pragma once

#include "printing/job_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace printtest {

// Writes the jobs as a JSON object whose "jobs" array keeps the vector's order, replacing whatever
// the record's file held before.
inline void WriteRecord(const std::vector<printing::RecordedJob>& jobs)
{
    QJsonArray list;
    for (const printing::RecordedJob& j : jobs) {
        QJsonObject o;
        o["server"] = QString::fromStdString(j.server);
        o["printer"] = QString::fromStdString(j.printer);
        o["chosen"] = QString::fromStdString(j.chosen);
        o["printerUri"] = QString::fromStdString(j.printerUri);
        // The queue identity, the computer and the follower get a key only when non-empty, so an
        // empty value leaves the key out of the file.
        if (!j.printerUuid.empty()) o["printerUuid"] = QString::fromStdString(j.printerUuid);
        o["jobName"] = QString::fromStdString(j.jobName);
        o["jobUuid"] = QString::fromStdString(j.jobUuid);
        o["user"] = QString::fromStdString(j.requestingUser);
        o["jobId"] = j.jobId;
        o["serverTime"] = 0.0;
        QJsonArray told;
        for (const std::string& t : j.told) told.append(QString::fromStdString(t));
        o["told"] = told;
        if (!j.computer.empty()) o["computer"] = QString::fromStdString(j.computer);
        if (!j.followedBy.empty()) o["followedBy"] = QString::fromStdString(j.followedBy);
        list.append(o);
    }
    QJsonObject root;
    root["jobs"] = list;
    // The folder is made first because the stream would otherwise fail to open and write nothing,
    // without any error.
    std::filesystem::create_directories(std::filesystem::path(printing::JobRecordPath()).parent_path());
    // A temporary stream opened this way truncates the file, writes the whole document and closes
    // at the end of the statement.
    std::ofstream(printing::JobRecordPath(), std::ios::binary) << QJsonDocument(root).toJson().toStdString();
}

}  // namespace printtest
