// A job handed over is followed until it is done: on a thread of its
// server's own (a server that does not answer holds up no other), which
// holds no link and no window between its looks, the server is asked how
// the job is (its state, and the printer's: no paper, a jam, a cover open,
// offline, the queue stopped, the job held). What keeps it from printing is
// told as it appears, once per condition, in a window the user cannot miss;
// its end is told in the word after a print, as the server's own word of it
// says (job_ends.h) where the server keeps no finished jobs. The looks come
// often at first and then a few a minute, and a few a minute while the
// server does not answer; none once the job is done, or the program ends.
// The job leaves the record (job_record.h) once the server has said what
// became of it; a program that ends first leaves it there for the next
// print's look.
#pragma once

#include "printing/job_record.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace printing {

// Follows `job` (its number known); `told`: the conditions the user was
// already told of it, besides those kept with it. A job followed already,
// and another program's job (OwnJob), is left as it is.
void FollowJob(const RecordedJob& job, const std::vector<std::string>& told);

// At the program's start: takes the jobs kept by earlier runs as this
// run's and follows those the server numbered. What was told of them
// before is not told again, nor an end that went well; a new condition,
// or a job cancelled or aborted meanwhile, is told once.
void FollowJobsKeptAtStart();

// How long a printer may not answer (JobStatus::stalled) before the job is
// told as waiting for the printer.
std::chrono::milliseconds StallBound();
void SetStallBound(std::chrono::milliseconds bound);

// The jobs followed now.
std::size_t FollowedJobs();
// Whether this run follows the job now (and so tells its end).
bool FollowedNow(const std::string& jobUuid);

// Follows nothing any more and tells nothing more of what it followed; the
// record stays as it is. Returns once no look is on the server (within the
// patience of one) and the subscriptions are given back. The program's end
// gives them back too, without waiting for a look.
void StopFollowingJobs();

// The time between two looks at a job, by how long it has been followed.
std::chrono::milliseconds FollowInterval(std::chrono::milliseconds followedFor);

}  // namespace printing
