/*
 * Passes the owner, group and permissions of the user's files on to the .NEW files, and puts into
 * words what could not be passed on. GiveOwners runs right after creation and GivePermissions just
 * before the exchange; both leave their findings in the run report. The text functions read
 * nothing but that report, where an empty field means there is nothing to say, so they have to be
 * called after the step whose findings they tell. OwnersLines speaks before the exchange,
 * PermissionsSummary after it.
 */
#include "merge/new_pair_permissions.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dbase/status.h"
#include "merge/exchange.h"
#include "merge/run_summary.h"
#include "pc/files/owner_names.h"

namespace jb::merge {
namespace {

// The user's file comes first and the new one second, the order in which both loops pass them on.
// The supplied pair is not listed, so its owner and permissions are never copied.
constexpr std::pair<const char*, const char*> kCounterparts[] = {{kUserTable, kNewTable},
                                                                 {kUserIndex, kNewIndex}};

std::string Failed(const char* what, const char* fresh, const char* user, int err) {
  return std::string("Giving ") + fresh + " the " + what + " of " + user + " failed (" +
         std::strerror(err) + ")";
}

// "nobody and the group nogroup": whom a file belongs to, as far as the words need it.
std::string Whom(const std::string& owner, const std::string& group) {
  const std::string of_group = group.empty() ? "" : "the group " + group;
  if (owner.empty()) return of_group;
  return group.empty() ? owner : owner + " and " + of_group;
}

// "the new database will belong to nobody, not to daemon, who owns it now"; empty when it
// has their owner and group.
std::string Belongs(const RunReport& report, bool exchanged) {
  // GiveOwners fills the new and the user's names together, so testing the new ones is enough to
  // tell whether anything differs.
  if (report.new_owner.empty() && report.new_group.empty()) return "";
  const std::string ours = Whom(report.new_owner, report.new_group);
  const std::string theirs = Whom(report.user_owner, report.user_group);
  if (exchanged) {
    return "the new database belongs to " + ours + ", not to " + theirs +
           ", who owned your database";
  }
  // An owner and a group together take "own", one of them alone takes "owns". The wording after
  // the exchange uses "owned", which fits both.
  const bool several = !report.user_owner.empty() && !report.user_group.empty();
  return "the new database will belong to " + ours + ", not to " + theirs + ", who " +
         (several ? "own" : "owns") + " it now";
}

// Who alone may read it then, where being of another group took its group's bits.
std::string OnlyItsOwner(const RunReport& report, bool exchanged) {
  if (!report.owner_alone) return "";
  // new_owner is filled only when the owner differs from the user's, so otherwise the sentence
  // goes without a name in brackets.
  return "only its owner" + (report.new_owner.empty() ? "" : " (" + report.new_owner + ")") +
         (exchanged ? " may" : " will be able to") + " read it";
}

// The words as a sentence of a box.
std::string Sentence(std::string words) {
  // Expects at least one character; OwnersLines tests for empty words before it calls. The cast to
  // unsigned char is needed because toupper is undefined for negative char values.
  words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  return "|" + BoxLines(words + ".");
}

}  // namespace

void GiveOwners(MergeContext& m) {
  for (const auto& [user, fresh] : kCounterparts) {
    const int err = m.file_system.GiveOwner(user, fresh);
    if (err == ENOENT) continue;  // a first installation: nobody's to give
    // Nothing is copied yet: a failure here ends the run as the new pair's creation does.
    if (err != 0) {
      EndOnDbError(m, dbase::StatusForErrno(err, true),
                   std::string("Giving ") + fresh + " the owner of " + user);
    }
    // A return of 0 from GiveOwner is not taken as proof that owner and group were given: both
    // files are looked at and compared.
    pc::FileStatus theirs, ours;
    if (m.file_system.Status(user, theirs) != 0 || m.file_system.Status(fresh, ours) != 0) {
      continue;  // the exchange's look at the files says what became of them
    }
    // Only the first difference found is kept, so the index does not overwrite what the table
    // reported. Owner and group are tested apart, since one may have been given and the other not.
    if (m.report.new_owner.empty() && ours.owner != theirs.owner) {
      m.report.new_owner = pc::UserName(ours.owner);
      m.report.user_owner = pc::UserName(theirs.owner);
    }
    if (m.report.new_group.empty() && ours.group != theirs.group) {
      m.report.new_group = pc::GroupName(ours.group);
      m.report.user_group = pc::GroupName(theirs.group);
    }
    // 044 holds the read bits of group and others. With a different group, 0600 sets owner_alone,
    // while 0640 leaves 040 and does not.
    if (ours.group != theirs.group && (ours.permissions & 044) == 0) m.report.owner_alone = true;
  }
}

void GivePermissions(MergeContext& m) {
  for (const auto& [user, fresh] : kCounterparts) {
    int access_list_error = 0;
    const int err = m.file_system.CopyPermissions(user, fresh, access_list_error);
    if (err == ENOENT) continue;
    if (err != 0) {
      const std::string failure = Failed("permissions", fresh, user, err);
      // The default ExchangeState fits a failure at this point, because no name has been exchanged
      // yet.
      m.report.summary = ExchangeFailedSummary(failure, ExchangeState{});
      EndRun(m, Outcome::NotReplaced,
             failure + "||Your database was not replaced; it is as it was");
    }
    // A lost access list does not end the run. The first one is kept for the summary, so one
    // message stands for both files.
    if (access_list_error != 0 && m.report.access_list_lost.empty()) {
      m.report.access_list_lost = std::string("the access list (ACL) of your ") + user +
                                  " could not be given to the new database (" +
                                  std::strerror(access_list_error) + ")";
    }
  }
}

std::string OwnersWords(const RunReport& report, bool exchanged) {
  const std::string only = OnlyItsOwner(report, exchanged);
  // owner_alone is set only where the groups differ, which is also when GiveOwners fills in the
  // group names for Belongs, so the part after "; " has a first half to follow.
  return Belongs(report, exchanged) + (only.empty() ? "" : "; " + only);
}

std::string OwnersLines(const RunReport& report) {
  const std::string belongs = Belongs(report, false), only = OnlyItsOwner(report, false);
  return (belongs.empty() ? "" : Sentence(belongs)) + (only.empty() ? "" : Sentence(only));
}

std::string PermissionsSummary(const RunReport& report) {
  std::string out;
  if (const std::string owners = OwnersWords(report, true); !owners.empty()) {
    out += SummaryLine(owners +
                       ". joinbase gives its files only what you may give (root any owner and"
                       " group, other users a group of their own): run it as the owner of your"
                       " database, or as root, to keep them.");
  }
  if (!report.access_list_lost.empty()) {
    // By now the user's former table is named kOldTable and the new one kUserTable, so the command
    // reads the list from the first and sets it on the second.
    out += SummaryLine(report.access_list_lost +
                       ": only its owner may read it. To give it the"
                       " list yourself: getfacl " +
                       kOldTable + " | setfacl --set-file=- " + kUserTable + ", and " + kOldIndex +
                       " to " + kUserIndex + " alike.");
  }
  return out;
}

}  // namespace jb::merge
