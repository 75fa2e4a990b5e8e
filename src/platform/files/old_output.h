#pragma once

// What would keep an old output from going: asked of the system before a
// job writes anything, so that a job that could not replace its old output
// is refused with nothing written and the old output as it was.
//
// A file (or a link) is deleted, or replaced by a rename over it, by a
// change of its folder's entries; a folder with all it holds goes file by
// file and then folder by folder, from the innermost out, itself last (as
// Module1::del_folder deletes one), and is first renamed beside its name
// (files::put_folder_in_place), a change of the entries of the folder that
// holds it.

#include <QString>

#include "platform/files/folder_tree.h"

namespace files {

// What the system tells of an old output file and of its folder: all that
// decides whether the file may be deleted, or replaced by a rename over it,
// by this process.
struct OldOutput {
    // The folder's answer to a change of its entries by this process (0, or
    // the error: not writable or searchable, immutable, read-only file
    // system), or the error of looking at the file.
    int folder_access = 0;
    int read_error = 0;
    // Inode flags (chattr +i, +a): they stop every user, root too.
    bool file_immutable = false;
    bool file_append_only = false;
    bool folder_append_only = false;
    // A folder with the sticky bit keeps a file from all but its owner, the
    // folder's owner and a process that may act as any owner (CAP_FOWNER).
    bool folder_sticky = false;
    unsigned file_owner = 0, folder_owner = 0;
    unsigned user = 0;  // the user the process acts as on files
    bool acts_as_any_owner = false;
};

// The system's answer for a path (a file, a link or a folder, as an entry of
// the folder that holds it).
OldOutput read_old_output(const QString& output);
// The error a deletion of the file would meet (0 when it would go), in the
// order the system checks: the folder, its append-only flag, its sticky
// bit, then the file's own flags.
int deletion_error(const OldOutput& old);
// Where the checks below read the system from: read_old_output unless a test
// puts another reader in place (nullptr restores it).
using OldOutputReader = OldOutput (*)(const QString&);
void set_old_output_reader(OldOutputReader reader);

// The error the deletion of the entry at path would meet, as the reader
// gives it (0 when it would go).
int entry_deletion_error(const QString& path);

// The first entry that would stop the deletion of what stands at path, in
// the order the deletion takes them: for a folder (not a link to one) every
// file below it, then every folder from the innermost out, the folder itself
// last; for anything else the entry itself. The folder is listed by the
// same walk its deletion takes (FolderTree): a folder that walk does not
// enter stops it at that folder (EXDEV: another file system mounted there,
// ELOOP: deeper than the walk goes, else the error of reading it). Empty,
// with error 0, when all of it would go.
struct DeletionBlock {
    QString path;
    int error = 0;
    explicit operator bool() const { return error != 0; }
};
DeletionBlock deletion_block(const QString& path);
// The same for an entry a job found and holds to: walked from the folder
// open at entry.dir while its name there holds that entry (else the entry
// itself, ESTALE); the items are named under entry.path. The folder's tree
// as walked is left in *listed where given.
DeletionBlock deletion_block(const FoundEntry& entry, FolderTree* listed = nullptr);

}  // namespace files
