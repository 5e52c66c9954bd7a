#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/scoped_platform.h"

namespace {

using platform::DriveTable;

// The current directory is given as a host path, and the drive table decides which DOS drive it
// lies on. An empty expected path is the result for a name that gives no path.
struct LexicalCase {
  const char* name;
  const char* cwd;
  const char* expected;
};

TEST(DosNames, LexicalResolutionThroughTheDriveTable) {
  // The entries are chosen for their quirks: a lower-case letter, a trailing slash, a relative
  // path that must be ignored, and E lying inside C, so that the longest matching entry has to
  // win.
  DriveTable drives = DriveTable::Parse("C=/srv/bbs;d=/mnt/files/;X=relative;E=/srv/bbs/e");
  const LexicalCase cases[] = {
      {"C:\\VR\\VRFECHO.DAT", "/home/op", "/srv/bbs/VR/VRFECHO.DAT"},
      {"c:/vr/sub\\FILE", "/home/op", "/srv/bbs/vr/sub/FILE"},
      {"D:\\INBOUND", "/", "/mnt/files/INBOUND"},
      {"Q:\\TMP\\X", "/srv/bbs", "/TMP/X"},                     // not in the table: host root
      {"X:\\A", "/srv/bbs", "/A"},                              // relative table entry ignored
      {"FILE.TIC", "/srv/bbs/vr", "/srv/bbs/vr/FILE.TIC"},
      {"SUB\\..\\FILE", "/srv/bbs/vr", "/srv/bbs/vr/FILE"},
      {".\\A\\.\\B", "/srv/bbs", "/srv/bbs/A/B"},
      {"\\VR\\X", "/srv/bbs/vr/deep", "/srv/bbs/VR/X"},         // root of the current drive
      {"\\VR", "/srv/bbs/e/inner", "/srv/bbs/e/VR"},            // longest entry is current
      {"\\VR", "/home/op", "/VR"},                              // cwd outside the table
      {"C:\\..\\..\\ETC", "/", "/srv/bbs/ETC"},                 // never above the drive root
      {"..\\..\\..", "/srv/bbs/vr", "/srv/bbs"},
      {"C:NAME", "/srv/bbs/vr", "/srv/bbs/vr/NAME"},            // current drive: its directory
      {"D:NAME", "/srv/bbs/vr", "/mnt/files/NAME"},             // other drive: its root
      {"c:", "/srv/bbs/vr", "/srv/bbs/vr"},
      {"D:", "/srv/bbs/vr", "/mnt/files"},
      {"/etc/passwd", "/srv/bbs", "/etc/passwd"},               // host path as it stands
      {"/a//b/../c/", "/srv/bbs", "/a/c"},
      {"C:\\", "/home", "/srv/bbs"},
      {"", "/srv/bbs", ""},
  };
  for (const LexicalCase& c : cases) {
    EXPECT_EQ(platform::LexicalHostPath(c.name, drives, c.cwd), c.expected) << c.name << " in " << c.cwd;
    // A name said not to need the current directory comes out the same from any.
    if (!platform::NeedsCurrentDirectory(c.name)) {
      // This directory lies on drive E, so a hidden dependence on the current directory or current
      // drive would change the result.
      EXPECT_EQ(platform::LexicalHostPath(c.name, drives, "/srv/bbs/e/inner"), c.expected) << c.name;
    }
  }
  // These names have no drive, start at the root of the current drive, or give a drive without a
  // root, which may be the current one.
  for (const char* name : {"FILE.TIC", "\\VR", "C:NAME", "c:", "..\\.."}) {
    EXPECT_TRUE(platform::NeedsCurrentDirectory(name)) << name;
  }
  // The length is passed explicitly, because a string_view made from the bare literal would end at
  // the NUL and test just "A".
  EXPECT_EQ(platform::LexicalHostPath(std::string_view("A\0B", 3), drives, "/"), "") << "a NUL in the name";
}

struct DosFormCase {
  const char* table;
  const char* host;
  const char* expected;
};

// The longest entry that matches whole components wins, so /srv/bbs/files/new becomes D:\new and
// not C:\files\new. A path outside the table is shown under the first letter from C on that the
// table leaves free: with C and D taken, "/" becomes E:\.
TEST(DosNames, HostPathsShownInDosForm) {
  const DosFormCase cases[] = {
      {"C=/srv/bbs;D=/srv/bbs/files", "/srv/bbs/VR/VrHatch", "C:\\VR\\VrHatch"},
      {"C=/srv/bbs;D=/srv/bbs/files", "/srv/bbs/files/new", "D:\\new"},
      {"C=/srv/bbs", "/srv/bbs", "C:\\"},
      {"", "/usr/local/bin/vrhatch", "C:\\usr\\local\\bin\\vrhatch"},
      {"C=/srv/bbs", "/home/op", "D:\\home\\op"},     // C: is taken, D: is the host root
      {"C=/srv/bbs;D=/x", "/", "E:\\"},
      {"C=/srv/bbs", "/srv/bbsx/a", "D:\\srv\\bbsx\\a"},  // a prefix that is not a component
  };
  for (const DosFormCase& c : cases) {
    EXPECT_EQ(platform::DosForm(c.host, DriveTable::Parse(c.table)), c.expected) << c.host << " with " << c.table;
  }
}

// The last two paths are outside the table and get the free letter E. It resolves to the host
// root, as a letter without an entry does, so /home/op/file goes to E:\home\op\file and comes back
// the same.
TEST(DosNames, DosFormRoundTripsThroughResolution) {
  DriveTable drives = DriveTable::Parse("C=/srv/bbs;D=/mnt/files");
  for (const char* host : {"/srv/bbs/VR/X.DAT", "/mnt/files/a", "/home/op/file", "/"}) {
    EXPECT_EQ(platform::LexicalHostPath(platform::DosForm(host, drives), drives, "/tmp"), host);
  }
}

TEST(DosNames, MissingComponentsMatchCaseInsensitively) {
  testkit::ScopedPlatform platform;
  ASSERT_TRUE(platform.WriteFile("Vr/System/vrcfg1.dat", "x"));
  // Three spellings that differ just in case need a case-sensitive file system under the test
  // directory.
  ASSERT_TRUE(platform.WriteFile("twin/Name", "upper"));
  ASSERT_TRUE(platform.WriteFile("twin/name", "lower"));
  ASSERT_TRUE(platform.WriteFile("twin/NAMe", "mixed"));
  const std::string& root = platform.Directory();

  EXPECT_EQ(platform::MatchCase(root + "/VR/SYSTEM/VRCFG1.DAT"), root + "/Vr/System/vrcfg1.dat");
  // A component that is not there keeps the spelling it was given, while the existing ones before
  // it are corrected. This is how a new file gets its name.
  EXPECT_EQ(platform::MatchCase(root + "/VR/SYSTEM/NEW.TIC"), root + "/Vr/System/NEW.TIC");
  EXPECT_EQ(platform::MatchCase(root + "/NONE/SUB/FILE"), root + "/NONE/SUB/FILE");
  EXPECT_EQ(platform::MatchCase(root + "/twin/name"), root + "/twin/name") << "the exact spelling wins";
  // No spelling is exact, so byte order decides. Capitals sort before small letters, which puts
  // NAMe before Name and name.
  EXPECT_EQ(platform::MatchCase(root + "/twin/NAME"), root + "/twin/NAMe") << "else the first in byte order";
  EXPECT_EQ(platform.HostDos().HostPath("C:\\VR\\SYSTEM\\VRCFG1.DAT"), root + "/Vr/System/vrcfg1.dat");
  EXPECT_EQ(platform.HostDos().HostPath("vr\\system"), root + "/Vr/System");

  // Nothing of a resolution is kept: what another program creates or renames counts at the
  // next use.
  ASSERT_TRUE(platform.WriteFile("twin/NAME", "exact"));
  // The same lookup gave NAMe a moment ago; a remembered answer would still do so and miss the
  // exact match.
  EXPECT_EQ(platform::MatchCase(root + "/twin/NAME"), root + "/twin/NAME");
  std::filesystem::rename(root + "/Vr", root + "/vR");
  EXPECT_EQ(platform::MatchCase(root + "/VR/SYSTEM/VRCFG1.DAT"), root + "/vR/System/vrcfg1.dat");
  EXPECT_EQ(platform::MatchCase(root + "/VR/SYSTEM/NEW.TIC"), root + "/vR/System/NEW.TIC");
}

// The suite's names are code page 437, the host's are UTF-8 (as a Samba share converting
// between the two stores them, and as a sysop names folders): a DOS name reaches the folder
// of its characters, in either case of 437's letters.
TEST(DosNames, NamesBeyondAsciiReachTheHostsUtf8Folders) {
  testkit::ScopedPlatform platform;
  for (const char* folder : {"Files", "Müsik", "ÉTÉ", "╔═BOX═╗", "Hřbitov", "Äpfel", "äpfel", "├£"}) {
    ASSERT_TRUE(platform.WriteFile(std::string(folder) + "/x", folder)) << folder;
  }
  ASSERT_TRUE(platform.WriteFile("R\x81" "CK/x", "a folder a DOS node made without conversion"));
  const std::string& root = platform.Directory();
  struct Case {
    const char* dos;
    const char* host;  // below the drive's root
  };
  const Case cases[] = {
      {"C:\\FILES\\X", "/Files/x"},
      {"C:\\M\x9ASIK\\X", "/Müsik/x"},            // MÜSIK
      {"C:\\m\x81sik", "/Müsik"},                   // müsik
      {"C:\\\x82t\x82", "/ÉTÉ"},                    // été
      {"C:\\\x90T\x90\\x", "/ÉTÉ/x"},               // ÉTÉ
      {"C:\\MÜSIK\\X", "/Müsik/x"},                 // typed in UTF-8
      {"C:\\\xC9\xCD" "BOX\xCD\xBB", "/╔═BOX═╗"},   // box characters
      {"C:\\\xC9\xCD" "box\xCD\xBB", "/╔═BOX═╗"},
      {"C:\\HRBITOV", "/HRBITOV"},                  // ř has no 437 character: no DOS name reaches it
      {"C:\\H?BITOV", "/H?BITOV"},
      {"C:\\HŘBITOV", "/HŘBITOV"},                  // nor a case 437 does not know
      {"C:\\Hřbitov\\x", "/Hřbitov/x"},             // its host spelling does
      {"C:\\R\x81" "CK\\X", "/R\x81" "CK/x"},       // not UTF-8: its bytes, as 437
      {"C:\\r\x9A" "ck", "/R\x81" "CK"},
      {"C:\\\x8E" "PFEL", "/Äpfel"},                // ÄPFEL: ambiguous, the first in byte order
      {"C:\\\x84" "pfel\\X", "/äpfel/x"},           // äpfel: the exact spelling
      {"C:\\\xC3\x9C", "/Ü"},                       // 437 that reads as UTF-8 (├£) is UTF-8 (Ü)
      {"C:\\NEU\\\x9A" "BER", "/NEU/ÜBER"},         // missing: made in UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform.HostDos().HostPath(c.dos), root + c.host) << c.dos;
  }

  // Under a locale of another set a name beyond ASCII that is not UTF-8 may be in that set
  // (VRSYS, a typed name): it keeps its bytes, and still finds the folder of its 437 characters.
  platform.Environment().SetVariable("LC_ALL", "de_DE.ISO-8859-1");
  EXPECT_EQ(platform.HostDos().HostPath("C:\\NEU\\S\xDC" "D"), root + "/NEU/S\xDC" "D");
  EXPECT_EQ(platform.HostDos().HostPath("C:\\M\x9ASIK"), root + "/Müsik");
  platform.Environment().SetVariable("LC_ALL", "C.UTF-8");
  EXPECT_EQ(platform.HostDos().HostPath("C:\\NEU\\S\x9A" "D"), root + "/NEU/SÜD");

  // What is made is made in the host's spelling, and found again in the other case.
  ASSERT_EQ(platform.HostDos().MakeDirectory("C:\\\x9A" "BER"), platform::dos::kOk);
  EXPECT_TRUE(std::filesystem::is_directory(root + "/ÜBER"));
  EXPECT_EQ(platform.HostDos().HostPath("C:\\\x81" "ber"), root + "/ÜBER");
}

// A host folder shown in DOS form is 437 where 437 can say it, and the name shown leads back
// to the same folder.
TEST(DosNames, HostNamesShowInCodePage437AndLeadBack) {
  testkit::ScopedPlatform platform;
  const std::string& root = platform.Directory();
  struct Case {
    const char* host;
    const char* dos;
  };
  const Case cases[] = {
      {"Müsik", "C:\\M\x81sik"},
      {"╔═BOX═╗", "C:\\\xC9\xCD" "BOX\xCD\xBB"},
      {"R\x81" "CK", "C:\\R\x81" "CK"},  // not UTF-8: its bytes
      {"Hřbitov", "C:\\Hřbitov"},        // ř has no 437 character: the host's bytes
      {"├£", "C:\\├£"},                  // its 437 (C3 9C) would read as Ü
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform.WriteFile(std::string(c.host) + "/x", "x")) << c.host;
    std::filesystem::current_path(root + "/" + c.host);
    EXPECT_EQ(platform.HostDos().CurrentDirectory(), c.dos) << c.host;
    EXPECT_EQ(platform.HostDos().HostPath(std::string(c.dos) + "\\X"), root + "/" + c.host + "/x") << c.host;
  }
}

TEST(DosNames, CurrentDirectoryInDosForm) {
  testkit::ScopedPlatform platform;
  EXPECT_EQ(platform.HostDos().CurrentDirectory(), "C:\\");
  ASSERT_EQ(platform.HostDos().MakeDirectory("Sub"), platform::dos::kOk);
  // The directory is changed through the host and not through the DOS object, which must therefore
  // ask for it at each call instead of keeping its own copy.
  std::filesystem::current_path(platform.HostPath("Sub"));
  EXPECT_EQ(platform.HostDos().CurrentDirectory(), "C:\\Sub");
}

}  // namespace
