// The options of the station's login and TLS: --net-creds, --net-user with
// --net-password-file, --net-ca; their files checked as ssh checks a private key, and no
// password ever in a message.
#include <gtest/gtest.h>

#include <string>

#include "control/command_line.h"
#include "control/net_options.h"
#include "nats_access_fixture.h"
#include "test_support.h"

namespace kal::control {
namespace {

// The tests write their files under dir but name them bare, as "pw", so they rely on dir being the
// working directory while NetSettingsFor opens them.
class NetAccessOptionsTest : public test::InTempDir {
 protected:
  // The settings for --net and --station with the access options given, or the problem.
  std::optional<NetSettings> Settle(NetArguments arguments, std::string& problem) {
    // The link's own two options are fixed to good values, so a problem that comes back is about
    // the access options. arguments is a copy: a test can change one field and settle again.
    arguments.url.emplace("nats://shack");
    arguments.station.emplace("1");
    // The true says that a log name was given on the command line; without one --net is refused
    // before a test here could see its own message.
    return NetSettingsFor(arguments, true, problem);
  }
};

// Each row names files by how they were written below and expects either settings or one exact
// message, so a change of wording in the messages has to be made here too.
TEST_F(NetAccessOptionsTest, ThePasswordFileAndTheCredentialsMustBeTheirOwnersAlone) {
  using test::WriteFileWithMode;
  WriteFileWithMode(dir / "pw", "s3cret\n", 0600);
  // Only the first line counts and its CR LF is cut: the expected password is "s3cret", with
  // neither the "\r" nor the second line. Mode 0400 shows that the owner needs no write
  // permission.
  WriteFileWithMode(dir / "pw-crlf", "s3cret\r\nsecond line\n", 0400);
  // 0640 opens the file to the group alone and 0604 to others alone, so a check that tested just
  // one of the two would let a row through.
  WriteFileWithMode(dir / "pw-group", "s3cret\n", 0640);
  WriteFileWithMode(dir / "pw-others", "s3cret\n", 0604);
  // The file has a byte in it but its first line is empty, which must be refused as no password.
  WriteFileWithMode(dir / "pw-empty", "\n", 0600);
  WriteFileWithMode(dir / "station.creds", "-----BEGIN NATS USER JWT-----\n", 0600);
  WriteFileWithMode(dir / "open.creds", "-----BEGIN NATS USER JWT-----\n", 0644);
  std::filesystem::create_directory(dir / "folder");
  // With 0700 the folder passes the rule on permissions, so the refusal has to come from its not
  // being a regular file.
  chmod((dir / "folder").c_str(), 0700);
  struct Case {
    std::optional<std::string> creds, user, passwordFile;
    std::string problem;  // empty: accepted
    // The defaults let a refused row end after its message; both fields are compared for accepted
    // rows only.
    std::string password = "", credsFile = "";
  };
  // In the last row both files are ones that earlier rows accept, so it is the pair of logins that
  // is refused, not a file.
  const Case cases[] = {
      {{}, "one", "pw", "", "s3cret", ""},
      {{}, "one", "pw-crlf", "", "s3cret", ""},
      {"station.creds", {}, {}, "", "", "station.creds"},
      {{},
       "one",
       "pw-group",
       "--net-password-file: 'pw-group' is open to others (permissions 0640): only its owner "
       "may read it (chmod 600)"},
      {{},
       "one",
       "pw-others",
       "--net-password-file: 'pw-others' is open to others (permissions 0604): only its owner "
       "may read it (chmod 600)"},
      {"open.creds",
       {},
       {},
       "--net-creds: 'open.creds' is open to others (permissions 0644): only its owner may read "
       "it (chmod 600)"},
      {{},
       "one",
       "pw-empty",
       "--net-password-file: 'pw-empty' holds no password on its first line"},
      {{}, "one", "folder", "--net-password-file: 'folder' is not a regular file"},
      {"missing.creds", {}, {}, "--net-creds: 'missing.creds' does not exist"},
      // What stands where the file's name belongs may be the password itself: not repeated.
      {{},
       "one",
       "hunter2",
       "--net-password-file: no such file (it names the file that holds the password, never the "
       "password itself)"},
      {{},
       "one",
       {},
       "--net-user needs --net-password-file FILE (a password is never given on the command "
       "line or in the settings)"},
      {{}, {}, "pw", "--net-password-file needs --net-user NAME"},
      {"station.creds", "one", "pw",
       "--net-creds and --net-user are two ways to log in: give one of them"},
  };
  for (const Case& c : cases) {
    NetArguments arguments;
    arguments.creds = c.creds;
    arguments.user = c.user;
    arguments.passwordFile = c.passwordFile;
    std::string problem;
    auto settings = Settle(arguments, problem);
    EXPECT_EQ(problem, c.problem);
    // Settings and a message exclude each other: a row must give exactly one of them.
    EXPECT_EQ(settings.has_value(), c.problem.empty()) << problem;
    if (!settings) continue;
    EXPECT_EQ(settings->access.password, c.password);
    // A login by credentials file leaves the user empty, and the file's name is kept as it was
    // typed.
    EXPECT_EQ(settings->access.user, c.user ? *c.user : "");
    EXPECT_EQ(settings->access.credsFile, c.credsFile);
  }
}

TEST_F(NetAccessOptionsTest, TheCaFileMayBePublicButMustHoldACertificate) {
  test::TestCertificates certificates;
  ASSERT_TRUE(test::MakeTestCertificates(dir / "certificates", certificates));
  // 0644 is the mode that refuses open.creds above; a CA certificate is no secret, so here it must
  // pass.
  chmod(certificates.ca.c_str(), 0644);
  // The same mode as the certificate, so only the contents can be the reason for the refusal.
  test::WriteFileWithMode(dir / "not-a.pem", "just text\n", 0644);
  std::string problem;
  NetArguments arguments;
  arguments.ca = certificates.ca.string();
  auto settings = Settle(arguments, problem);
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->access.caFile, certificates.ca.string());
  arguments.ca = "not-a.pem";
  EXPECT_FALSE(Settle(arguments, problem));
  EXPECT_EQ(problem, "--net-ca: 'not-a.pem' holds no CA certificate (PEM) that can be used");
  arguments.ca = "nowhere.pem";
  EXPECT_FALSE(Settle(arguments, problem));
  EXPECT_EQ(problem, "--net-ca: 'nowhere.pem' does not exist");
}

// Three ways in are tried: a password typed on the command line, one written in the settings file,
// and the file's name as a setting, which alone is accepted.
TEST_F(NetAccessOptionsTest, APasswordNeverComesFromTheCommandLineOrTheSettings) {
  test::WriteFileWithMode(dir / "pw", "s3cret\n", 0600);
  // "--net-password" is short for --net-password-file: a password typed after it is taken
  // for a file's name and not repeated.
  CommandLine line;
  std::string problem;
  // Parsing succeeds, since the shortened name is a valid option with a value; the file is looked
  // for only when ResolveSettings runs.
  ASSERT_TRUE(ParseCommandLine({"--net", "nats://shack", "--station", "1", "--net-user", "one",
                                "--net-password", "hunter2", "TEST"},
                               line, problem));
  StationSettings settings;
  EXPECT_FALSE(ResolveSettings(line.values, {}, "k.conf", settings, problem));
  EXPECT_EQ(problem.find("hunter2"), std::string::npos) << problem;
  EXPECT_TRUE(problem.starts_with("--net-password-file: no such file")) << problem;

  OptionValues file;
  // The settings file takes no shortened names: what the command line reads as --net-password-file
  // is an unknown setting here, and the message gives the name without the value.
  EXPECT_FALSE(ParseSettingsFile("net-password = hunter2\n", "k.conf", file, problem));
  EXPECT_EQ(problem, "k.conf:1: unknown setting 'net-password'");
  // The file's name is a setting like the others.
  ASSERT_TRUE(
      ParseSettingsFile("net = nats://shack\nstation = 1\nnet-user = one\n"
                        "net-password-file = pw\n",
                        "k.conf", file, problem));
  ASSERT_TRUE(ResolveSettings({}, file, "k.conf", settings, problem)) << problem;
  ASSERT_TRUE(settings.net);
  EXPECT_EQ(settings.net->access.user, "one");
  // ResolveSettings has already read the file, so the settings hold the password itself and not
  // the file's name.
  EXPECT_EQ(settings.net->access.password, "s3cret");
}

}  // namespace
}  // namespace kal::control
