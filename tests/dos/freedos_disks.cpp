/*
 * Builds the raw floppy and hard-disk images one FreeDOS boot starts from, and later extracts the
 * files the boot left on the hard disk. The floppy copy gets its startup files first; then the
 * hard disk is written empty, formatted and filled from the drive folder. The partition table, the
 * mformat call and the mtools offset all derive from the same geometry constants, so they agree on
 * where the partition starts. Reading back goes through that same offset, once the machine has
 * stopped.
 */
#include "dos/freedos_disks.h"

#include <cstdint>
#include <fstream>

#include "dos/spawn.h"

namespace dos_runs {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kTotalSectors = kCylinders * kHeads * kSectorsPerTrack;
constexpr std::uint32_t kFirstSector = kSectorsPerTrack;  // track 0: the MBR's
// In bytes, as mtools wants it: 63 * 512 = 32256.
const std::string kPartitionOffset = std::to_string(kFirstSector * 512);

// Packs a sector number counted from 0 into the three CHS bytes of a partition entry. Sectors
// within a track count from 1, and cylinder bits 8 and 9 share the sector's byte. Sector 63 gives
// cylinder 0, head 1, sector 1; the last, 16127, gives 15, 15, 63.
void PutChs(char* at, std::uint32_t sector) {
  const std::uint32_t cylinder = sector / (kHeads * kSectorsPerTrack);
  const std::uint32_t head = sector / kSectorsPerTrack % kHeads;
  const std::uint32_t inTrack = sector % kSectorsPerTrack + 1;
  at[0] = static_cast<char>(head);
  at[1] = static_cast<char>((cylinder >> 2 & 0xC0) | inTrack);
  at[2] = static_cast<char>(cylinder & 0xFF);
}

// Lowest byte first, whatever the host's byte order: 16065 (3EC1h) becomes C1 3E 00 00.
void PutLittle32(char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

// An empty disk with a master boot record whose one partition, active and
// of type 04h (FAT16 below 32 MB), fills the disk from its second track.
bool WriteEmptyDisk(const fs::path& path) {
  std::string disk(std::size_t{kTotalSectors} * 512, '\0');
  char* entry = disk.data() + 0x1BE;
  entry[0] = static_cast<char>(0x80);
  PutChs(entry + 1, kFirstSector);
  entry[4] = 0x04;
  // The end address is inclusive, hence the last sector and not the count.
  PutChs(entry + 5, kTotalSectors - 1);
  PutLittle32(entry + 8, kFirstSector);
  PutLittle32(entry + 12, kTotalSectors - kFirstSector);
  disk[510] = 0x55;
  disk[511] = static_cast<char>(0xAA);
  std::ofstream out(path, std::ios::binary);
  out << disk;
  return static_cast<bool>(out);
}

// mtools reads "image@@offset" as a file system starting that many bytes into the image; without
// it, it would look for one in the master boot record.
std::string Partition(const fs::path& hardDisk) {
  return hardDisk.string() + "@@" + kPartitionOffset;
}

std::string ConfigFile(const Boot& boot,
                       const std::vector<std::string>& config) {
  // No F5/F8 prompt and no wait for one; break checking off as MS-DOS
  // starts (FreeDOS starts with it on, and then its kernel looks at the
  // keyboard in every call).
  std::string text =
      "SWITCHES=/N /F\r\nBREAK=OFF\r\nFILES=20\r\nBUFFERS=20\r\n";
  if (boot.version)
    text += "VERSION=" + std::to_string(boot.version->major) + "." +
            std::to_string(boot.version->minor) + "\r\n";
  for (const std::string& line : config) text += line + "\r\n";
  // /P keeps this interpreter resident and makes it run AUTOEXEC.BAT.
  text += "SHELL=A:\\COMMAND.COM /E:1024 /MSG /P\r\n";
  return text;
}

}  // namespace

bool MakeFreedosDisks(const fs::path& bootFloppy, const Boot& boot,
                      const fs::path& drive, const fs::path& helpers,
                      const std::vector<std::string>& config,
                      const fs::path& folder, const fs::path& log,
                      FreedosDisks* disks) {
  fs::create_directories(folder);
  disks->floppy = folder / "floppy.img";
  disks->hardDisk = folder / "disk.img";
  std::error_code failed;
  fs::copy_file(bootFloppy, disks->floppy, fs::copy_options::overwrite_existing,
                failed);
  if (failed) return false;
  // The copy takes over the original's permissions, so a read-only floppy image would otherwise
  // stop mcopy from writing to it.
  fs::permissions(disks->floppy, fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::add);
  WriteFile(folder / "CONFIG.SYS", ConfigFile(boot, config));
  // "call" brings control back here when the batch ends; without it POWEROFF would never run.
  WriteFile(
      folder / "AUTOEXEC.BAT",
      "@echo off\r\nC:\r\ncall " + boot.batchName() + "\r\nA:\\POWEROFF\r\n");
  if (!RunTool(
          {"mcopy", "-o", "-i", disks->floppy.string(),
           (folder / "CONFIG.SYS").string(), (folder / "AUTOEXEC.BAT").string(),
           (helpers / "POWEROFF.COM").string(), "::"},
          log))
    return false;

  if (!WriteEmptyDisk(disks->hardDisk)) return false;
  const std::string partition = Partition(disks->hardDisk);
  // One sector per cluster gives the 16065 sectors well over the 4085 clusters below which a FAT
  // volume counts as FAT12, so it matches the partition's type.
  if (!RunTool({"mformat", "-i", partition, "-T",
                std::to_string(kTotalSectors - kFirstSector), "-h",
                std::to_string(kHeads), "-s", std::to_string(kSectorsPerTrack),
                "-H", std::to_string(kFirstSector), "-c", "1", "::"},
               log))
    return false;
  std::vector<std::string> copy{"mcopy", "-s", "-o", "-i", partition};
  // Only the top level is listed; -s brings along what the folders hold.
  for (const fs::directory_entry& entry : fs::directory_iterator(drive))
    copy.push_back(entry.path().string());
  copy.push_back("::");
  return RunTool(copy, log);
}

bool CopyDriveBack(const FreedosDisks& disks, const fs::path& drive,
                   const fs::path& log) {
  // -n overwrites the host's files without asking, as no one is there to answer.
  return RunTool({"mcopy", "-s", "-n", "-i", Partition(disks.hardDisk), "::/*",
                  drive.string() + "/"},
                 log);
}

}  // namespace dos_runs
