// The file API over the table: the line reader, the end test, memory
// streams, switching sets, and disk files with and without a file thread.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "archive_test_support.h"
#include "platform/kit.h"

namespace {

// One line reader case: a label, the file bytes, the buffer size given to ReadAllLines, and the
// lines expected.
struct LineCase {
  const char* what;
  std::string file;
  int size;
  std::vector<std::string> lines;
};

}  // namespace

TEST(StreamLines, EndingsPiecesAndShiftJis) {
  const std::string dir = FreshGameFolder("lines");
  const std::string s254(254, 'a');
  // A buffer of size N returns at most N - 1 bytes per line. With 255, the 254 'a' fill one read,
  // so the CR LF comes back as an empty line. With 5, "abc\r" fills a read and its LF starts the
  // next one. A lead byte that would land in the last slot is held back, so the character comes
  // out whole. With a buffer of two, only one byte fits, so the character splits into two one-byte
  // lines.
  const LineCase cases[] = {
      {"last line without CR LF", "one\r\ntwo", 256, {"one", "two"}},
      {"file ending in CR LF", "one\r\ntwo\r\n", 256, {"one", "two"}},
      {"empty lines", "\r\n\r\nx", 256, {"", "", "x"}},
      {"lone CR and lone LF are text", "a\rb\nc\r\n", 256, {"a\rb\nc"}},
      {"a line of exactly size - 1, then CR LF", s254 + "\r\nnext", 255, {s254, "", "next"}},
      {"CR ends one read, LF starts the next", "abc\r\ndef", 5, {"abc\r", "\ndef"}},
      {"long line in pieces", std::string(10, 'x'), 5, {"xxxx", "xxxx", "xx"}},
      {"double-byte character on the edge", "abcソ\r\n", 5, {"abc", "ソ"}},
      {"double-byte character with 5C trail", "表\\x\r\n", 256, {"表\\x"}},
      {"zero byte ends the line, the rest of the read is skipped", std::string("ab\0cd\r\nef", 9), 256, {"ab"}},
      {"lone lead byte at the end of the file", "ab\x83", 256, {"ab\x83"}},
      {"lone lead byte alone after a line", "ab\r\n\x83", 256, {"ab", "\x83"}},
      {"lone lead byte at the end, read in pieces", "abc\x83", 4, {"abc", "\x83"}},
      {"buffer of two meets a double-byte character", "ソ", 2, {"\x83", "\x5C"}},
      {"empty file", "", 256, {}},
  };
  int n = 0;
  for (const LineCase& c : cases) {
    // Each case writes its own file, f0.txt, f1.txt and so on, so no case reads bytes left by
    // another.
    std::string name = std::string("f").append(std::to_string(n++)).append(".txt");
    WriteDiskFile(dir, name, c.file);
    EXPECT_EQ(ReadAllLines(name.c_str(), c.size), c.lines) << c.what;
  }
}

TEST(StreamLines, RefusedHandlesAndTinyBuffers) {
  const std::string dir = FreshGameFolder("refused");
  WriteDiskFile(dir, "a.txt", "line\r\n");
  char buf[16];
  // Handle 0 is refused by both the line reader and the char reader with -1.
  EXPECT_EQ(ReadStreamLine(buf, sizeof buf, 0), -1);
  EXPECT_EQ(ReadStreamChar(0), -1);
  StreamHandle h = OpenStreamFile("a.txt", 0);
  ASSERT_NE(h, 0);
  // A buffer of one has room only for the terminator. The reader writes it, returns -1 and
  // consumes nothing, and a size of zero does the same. The next char is therefore still 'l'.
  EXPECT_EQ(ReadStreamLine(buf, 1, h), -1);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(ReadStreamLine(buf, 0, h), -1);
  EXPECT_EQ(ReadStreamChar(h), 'l');
  EXPECT_EQ(CloseStreamFile(h), 0);
  // After a close the handle is refused, and a second close also returns -1.
  EXPECT_EQ(ReadStreamLine(buf, sizeof buf, h), -1);
  EXPECT_EQ(CloseStreamFile(h), -1);
}

TEST(StreamApi, EndTestSizeAndChars) {
  const std::string dir = FreshGameFolder("api");
  WriteDiskFile(dir, "empty.txt", "");
  WriteDiskFile(dir, "abc.bin", std::string("ab\xFF", 3));
  StreamHandle e = OpenStreamFile("empty.txt", 0);
  // An empty file is at its end as soon as it is opened. A missing file reports size -1.
  EXPECT_EQ(IsStreamAtEnd(e), 1);
  CloseStreamFile(e);
  EXPECT_EQ(GetStreamFileSize("abc.bin"), 3);
  EXPECT_EQ(GetStreamFileSize("none.bin"), -1);
  StreamHandle h = OpenStreamFile("abc.bin", 0);
  EXPECT_EQ(IsStreamAtEnd(h), 0);
  EXPECT_EQ(ReadStreamChar(h), 'a');
  // The end test does not move the position: tell stays at 1 before and after it.
  EXPECT_EQ(TellStreamFile(h), 1);
  EXPECT_EQ(IsStreamAtEnd(h), 0);
  EXPECT_EQ(TellStreamFile(h), 1);
  EXPECT_EQ(ReadStreamChar(h), 'b');
  EXPECT_EQ(ReadStreamChar(h), -1);  // 0xFF reads as the end
  // The end flag is now 1, so the 0xFF byte was consumed even though it read as -1.
  EXPECT_EQ(IsStreamAtEnd(h), 1);
  EXPECT_EQ(ReadStreamChar(h), -1);
  CloseStreamFile(h);
}

TEST(StreamApi, MemoryStreams) {
  const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  MemoryStream* s = CreateMemoryStream(data, 16);
  // Seeks are clamped to the data. -5 from the start gives 0 and +5 from the end gives 16.
  SeekMemoryStream(s, -5, 0);
  EXPECT_EQ(TellMemoryStream(s), 0);
  SeekMemoryStream(s, 5, 2);
  EXPECT_EQ(TellMemoryStream(s), 16);
  SeekMemoryStream(s, 6, 0);
  uint8_t out[16] = {};
  // Reads count 4-byte elements. From 6, ten bytes remain, so two whole elements are copied and
  // the position moves only 8, to 14.
  EXPECT_EQ(ReadMemoryStream(out, 4, 4, s), 2);  // 10 bytes left: two whole elements
  EXPECT_EQ(TellMemoryStream(s), 14);
  SeekMemoryStream(s, 13, 0);
  // From 13, three bytes remain. They are copied to out[0..2] and counted as one element, which is
  // why out[2] holds the last byte, 16.
  EXPECT_EQ(ReadMemoryStream(out, 4, 4, s), 1);  // 3 bytes left: copied, counted as one
  EXPECT_EQ(out[2], 16);
  EXPECT_EQ(ReadMemoryStream(out, 4, 4, s), 0);
  EXPECT_EQ(IsMemoryStreamAtEnd(s), 1);
  // The same stream works through the ops table. Seeking back to 0 clears the end state, a
  // zero-count read returns 0, and the memory stream reports itself idle.
  EXPECT_EQ(kMemoryStreamOps.seek(s, 0, 0), 0);
  EXPECT_EQ(IsMemoryStreamAtEnd(s), 0);
  EXPECT_EQ(kMemoryStreamOps.read(out, 1, 0, s), 0);
  EXPECT_EQ(kMemoryStreamOps.isIdle(s), 1);
  kMemoryStreamOps.close(s);
}

TEST(StreamApi, SwitchingSets) {
  FreshGameFolder("sets");
  EXPECT_EQ(IsBuiltInStreamTable(), 1);
  // Switching the layer off installs the disk set, which still counts as built-in. A second
  // identical call changes nothing.
  SetArchiveLayerEnabled(0);
  EXPECT_EQ(StreamTable.open, &OpenDiskFile);
  EXPECT_EQ(IsBuiltInStreamTable(), 1);
  SetArchiveLayerEnabled(0);
  EXPECT_EQ(StreamTable.open, &OpenDiskFile);
  SetArchiveLayerEnabled(1);
  EXPECT_EQ(StreamTable.open, &OpenArchiveLayerFile);
  // A table of the caller's own stays; only the flag changes.
  StreamFunctionTable own = DiskSet();
  own.tell = [](StreamHandle) { return 42; };
  // A copy that differs in tell no longer counts as built-in. Switching the layer off then keeps
  // this table and only sets DiskFilesOnly.
  InstallStreamTable(&own);
  EXPECT_EQ(IsBuiltInStreamTable(), 0);
  SetArchiveLayerEnabled(0);
  EXPECT_EQ(StreamTable.tell(0), 42);
  EXPECT_EQ(DiskFilesOnly, 1);
  // The idle slot takes no part in the comparison.
  StreamFunctionTable idle = DiskSet();
  idle.isIdle = [](StreamHandle) { return 1; };
  // A set that differs from the disk set only in isIdle still counts as built-in.
  InstallStreamTable(&idle);
  EXPECT_EQ(IsBuiltInStreamTable(), 1);
  // Null puts a built-in set back. The layer was switched off above, and here that set opens disk
  // files.
  InstallStreamTable(nullptr);
  EXPECT_EQ(StreamTable.open, &OpenDiskFile);
}

TEST(DiskFiles, ReadsSeeksAndTheEndFlag) {
  const std::string dir = FreshGameFolder("disk");
  WriteDiskFile(dir, "ten.bin", "0123456789");
  for (int threaded = 0; threaded < 2; ++threaded) {
    // On the second pass the file is reopened with the read-cache argument set, which gives it a
    // file thread. Both passes must behave the same.
    StreamHandle f = OpenDiskFile("ten.bin", 0, 1, 0);
    if (threaded) {
      CloseDiskFile(f);
      f = OpenDiskFile("ten.bin", 1, 1, 0);  // a read cache gives it a thread
    }
    ASSERT_NE(f, 0);
    char buf[16] = {};
    // Counts are in whole elements. Ten bytes hold two 4-byte elements, the position moves to 8,
    // and the 2-byte tail is left unread.
    EXPECT_EQ(ReadDiskFile(buf, 4, 3, f), 2);
    EXPECT_EQ(TellDiskFile(f), 8);
    EXPECT_EQ(ReadDiskFile(buf, 4, 3, f), 0);
    // A read that finds too little sets the end flag to -1, and the seek after it clears the flag.
    EXPECT_EQ(IsDiskFileAtEnd(f), -1);
    EXPECT_EQ(SeekDiskFile(f, 2, 0), 0);
    EXPECT_EQ(IsDiskFileAtEnd(f), 0);
    EXPECT_EQ(ReadDiskFile(buf, 1, 3, f), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    // Seeking past the end is allowed and tell reports 20. A read there returns 0 and sets the end
    // flag again.
    EXPECT_EQ(SeekDiskFile(f, 20, 0), 0);
    EXPECT_EQ(TellDiskFile(f), 20);
    EXPECT_EQ(ReadDiskFile(buf, 1, 1, f), 0);
    EXPECT_EQ(IsDiskFileAtEnd(f), -1);
    // A seek that would go before the start is refused and the position stays at 20. -1 from the
    // end gives 9, so a 5-byte read gets one byte.
    EXPECT_EQ(SeekDiskFile(f, -21, 1), -1);
    EXPECT_EQ(TellDiskFile(f), 20);
    EXPECT_EQ(SeekDiskFile(f, -1, 2), 0);
    EXPECT_EQ(ReadDiskFile(buf, 1, 5, f), 1);
    EXPECT_EQ(buf[0], '9');
    EXPECT_EQ(CloseDiskFile(f), 0);
    EXPECT_EQ(ReadDiskFile(buf, 1, 1, f), 0);  // a closed handle is refused
    EXPECT_EQ(TellDiskFile(f), -1);
  }
}

TEST(DiskFiles, MissingFilesFoldersAndRefusedPaths) {
  const std::string dir = FreshGameFolder("missing");
  std::filesystem::create_directories(dir + "/Folder");
  WriteDiskFile(dir, "DAT/x.txt", "x");
  // Each path must be refused by the disk opener in both modes and by the stream opener: a missing
  // file, a folder, parent escapes, a drive path and an empty path.
  const char* paths[] = {"none.bin", "Folder", "..\\outside.txt", "\\..\\x", "C:\\x.txt", ""};
  for (const char* p : paths) {
    EXPECT_EQ(OpenDiskFile(p, 0, 1, 0), 0) << p;
    EXPECT_EQ(OpenDiskFile(p, 0, 1, 1), 0) << p;
    EXPECT_EQ(OpenStreamFile(p, 0), 0) << p;
  }
  EXPECT_EQ(ReadLog(), "");  // missing files are not worth a log line
  // Any case, either separator, and a rooted form all reach the file.
  for (const char* p : {"dat\\X.TXT", "DAT/x.txt", "\\DAT\\x.txt", "Folder\\..\\DAT\\.\\x.txt"}) {
    StreamHandle h = OpenDiskFile(p, 0, 1, 0);
    EXPECT_NE(h, 0) << p;
    CloseDiskFile(h);
  }
  // The disk side's current folder: relative paths start there.
  EXPECT_NE(SetDiskCurrentDirectory("DAT"), 0);
  char cwd[260];
  // The current folder is returned as a rooted backslash path, and its length is the return value:
  // "\DAT" is 4.
  EXPECT_EQ(GetDiskCurrentDirectory(cwd), 4);
  EXPECT_STREQ(cwd, "\\DAT");
  StreamHandle h = OpenDiskFile("x.txt", 0, 1, 0);
  EXPECT_NE(h, 0);
  CloseDiskFile(h);
  // "..\.." would leave the root and is refused with 0. The root itself is accepted and has length
  // 1.
  EXPECT_EQ(SetDiskCurrentDirectory("..\\.."), 0);
  EXPECT_EQ(SetDiskCurrentDirectory("\\"), 1);
  EXPECT_EQ(GetDiskCurrentDirectory(cwd), 1);
}

TEST(DiskFiles, ReadAheadCacheAndAsynchronousReads) {
  const std::string dir = FreshGameFolder("cache");
  std::vector<uint8_t> data(300000);
  // A position-dependent pattern, so a read from the wrong offset shows up as a mismatch.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
  WriteDiskFile(dir, "big.bin", data);

  StreamHandle f = OpenDiskFile("big.bin", 1, 1, 0);
  ASSERT_NE(f, 0);
  int start = -1, valid = -1;
  // Looking hands the thread a command, which restarts its idle time-out:
  // look less often than every 100 ms. Up to half a minute, for a busy
  // machine that leaves the thread waiting.
  for (int tries = 0; tries < 200 && valid < kDiskCacheBytes; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    GetDiskFileCacheState(f, &start, &valid);
  }
  EXPECT_EQ(start, 0);
  EXPECT_EQ(valid, kDiskCacheBytes);
  std::vector<uint8_t> buf(2000);
  // A read from the cache start consumes it. The start moves to 1000 and at most 1000 bytes leave
  // the valid range.
  EXPECT_EQ(ReadDiskFile(buf.data(), 1, 1000, f), 1000);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 1000, data.begin()));
  GetDiskFileCacheState(f, &start, &valid);
  EXPECT_EQ(start, 1000);
  EXPECT_GE(valid, kDiskCacheBytes - 1000);  // a later idle time-out tops it up again
  // A read from the middle of the cached range bypasses it and restarts it.
  SeekDiskFile(f, 5000, 0);
  EXPECT_EQ(ReadDiskFile(buf.data(), 1, 2000, f), 2000);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 5000));
  GetDiskFileCacheState(f, &start, &valid);
  // 7000 is the read's end, 5000 + 2000. The cache starts again just after the read rather than
  // keeping the old range.
  EXPECT_EQ(start, 7000);
  EXPECT_EQ(CloseDiskFile(f), 0);

  StreamHandle a = OpenDiskFile("big.bin", 0, 1, 1);
  ASSERT_NE(a, 0);
  std::vector<uint8_t> all(data.size());
  // 1000-byte elements times 300 is exactly the 300000-byte file. The count comes back before the
  // data arrives, so the loop waits for the thread to go idle before comparing.
  EXPECT_EQ(ReadDiskFile(all.data(), 1000, 300, a), 300);  // returns at once
  while (IsDiskFileIdle(a) == 0) std::this_thread::yield();
  EXPECT_EQ(all, data);
  EXPECT_EQ(CloseDiskFile(a), 0);
}

TEST(DiskFiles, ShortReadsReportWhatArrived) {
  const std::string dir = FreshGameFolder("short");
  WriteDiskFile(dir, "shrink.bin", std::string(1000, 's'));
  StreamHandle f = OpenDiskFile("shrink.bin", 0, 1, 0);
  ASSERT_NE(f, 0);
  std::filesystem::resize_file(dir + "/shrink.bin", 600);  // the file shrinks after the open
  std::vector<uint8_t> buf(1000, 0xEE);
  // The file shrinks after the open, so a synchronous read reports the 600 bytes that exist and
  // the position stops at 600.
  EXPECT_EQ(ReadDiskFile(buf.data(), 1, 1000, f), 600);
  EXPECT_EQ(TellDiskFile(f), 600);
  EXPECT_EQ(ReadDiskFile(buf.data(), 100, 4, f), 0);
  CloseDiskFile(f);

  // A threaded file reports the asked count at once; the archive reader
  // asks the thread what arrived and zeroes the rest.
  WriteDiskFile(dir, "shrink.bin", std::string(1000, 's'));
  f = OpenDiskFile("shrink.bin", 0, 1, 1);
  ASSERT_NE(f, 0);
  std::filesystem::resize_file(dir + "/shrink.bin", 600);
  uint8_t zeroKey[12] = {};
  // The buffer is refilled with 0xEE first, so zeros after byte 600 can only have been written by
  // ReadArchiveBytes.
  std::fill(buf.begin(), buf.end(), 0xEE);
  EXPECT_EQ(ReadArchiveBytes(0, f, buf.data(), 1000, zeroKey), 600);
  EXPECT_EQ(buf[599], 's');
  EXPECT_EQ(buf[600], 0);
  EXPECT_EQ(buf[999], 0);
  CloseDiskFile(f);
}

TEST(DiskFiles, FindsOnDisk) {
  const std::string dir = FreshGameFolder("finds");
  WriteDiskFile(dir, "Simg/a.png", "aa");
  WriteDiskFile(dir, "Simg/B.PNG", "bbb");
  WriteDiskFile(dir, "Simg/c.jpg", "c");
  std::filesystem::create_directories(dir + "/Simg/sub");
  FileFindInfo info;
  std::vector<std::string> names;
  // Matching ignores case in both the folder and the pattern, so *.png finds B.PNG too. The
  // expected order is byte order, where upper-case letters come first.
  int h = FindFirstStreamFile("simg\\*.png", &info);
  ASSERT_NE(h, -1);
  do names.push_back(info.name);
  while (FindNextStreamFile(h, &info) == 0);
  EXPECT_EQ(FindCloseStreamFile(h), 0);
  // A find handle is refused once it has been closed.
  EXPECT_EQ(FindCloseStreamFile(h), -1);
  EXPECT_EQ(names, (std::vector<std::string>{"B.PNG", "a.png"}));
  // "s*" matches the sub folder, which is reported as a directory.
  h = FindFirstStreamFile("Simg\\s*", &info);
  ASSERT_NE(h, -1);
  EXPECT_EQ(info.isDirectory, 1);
  FindCloseStreamFile(h);
  h = FindFirstStreamFile("Simg\\a.png", &info);
  // The size of "aa" is 2. The year check only requires a plausible timestamp.
  EXPECT_EQ(info.sizeLow, 2);
  EXPECT_GT(info.lastWrite.year, 2000);
  FindCloseStreamFile(h);
  EXPECT_EQ(FindFirstStreamFile("Simg\\*.bmp", &info), -1);
}
