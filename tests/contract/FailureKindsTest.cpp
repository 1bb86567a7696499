// What the HTTP adapter says of exchanges and of their failures: to whoever asked, and to its observer.

#include "adapters/curl/CurlExchange.h"
#include "adapters/curl/CurlFailure.h"
#include "adapters/curl/CurlTransport.h"
#include "app/ConnectionLog.h"
#include "fakes/CarelessOpenSsl.h"
#include "fakes/Journal.h"
#include "server/RawServer.h"
#include "threads/CallQueue.h"

#include <openssl/ssl.h>

#include <cerrno>

namespace vellux {
void PrintTo(HttpFailure failure, std::ostream* stream) {
    *stream << nameOf(failure);
}
} // namespace vellux

namespace {

using Failure = vellux::HttpFailure;
using Texts = std::vector<std::string>;
using vellux::HttpError;
using vellux::HttpExchange;
using vellux::HttpRequest;
using vellux::simulator::CertificateAuthority;

std::string textOf(const std::optional<HttpError>& error) {
    if (!error)
        return "no failure";
    return vellux::nameOf(error->failure) + (error->strIssuer.empty() ? "" : ", issuer " + error->strIssuer);
}

/// Journals "told ..." for what the observer is told, then "failed ..." or "complete" for a poll.
class FailureKindsFixture : CarelessOpenSsl, public testing::Test, protected vellux::HttpConnectionDelegate {
protected:
    FailureKindsFixture() {
        for (const char* strName : {"http_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(strName);
        setenv("https_proxy", "http://127.0.0.1:2", 1);
        setenv("no_proxy", "127.0.0.1", 1);
    }
    RawServer::Tls secure(const char* strNames = CertificateAuthority::kLoopbackNames) const {
        return {*authority.issueServerIdentity(strNames)};
    }
    std::shared_ptr<vellux::HttpConnection> poll(const HttpRequest& request) {
        vellux::assertMainThread(mainThread);
        auto connection = curl.createConnection(request, *this);
        connection->start();
        return connection;
    }
    void runUntil(const std::function<bool()>& condition) {
        for (; !condition(); journal.waitForChange())
            mainThread.runPending();
    }
    HttpExchange told() {
        const std::lock_guard lock(mutex);
        return exchange;
    }

    void connectionDidReceiveResponse(vellux::HttpConnection&) override {}
    void connectionDidReceiveData(vellux::HttpConnection&, std::string_view) override {}
    void connectionDidFinishLoading(vellux::HttpConnection&) override { journal.add("complete"); }
    void connectionDidFailWithError(vellux::HttpConnection&, const HttpError& error) override {
        journal.add("failed " + textOf(error));
    }

    const CertificateAuthority authority = *CertificateAuthority::create();
    Journal journal;
    std::mutex mutex;
    HttpExchange exchange; // the latest that was told of
    std::optional<std::string> strProxy = "";
    vellux::CallQueue mainThread;
    vellux::CurlTransport curl{mainThread,
                               {authority.pem(),
                                true,
                                [this](const std::string&, bool) { return strProxy; },
                                {},
                                [this](const HttpExchange& each) {
                                    const std::lock_guard lock(mutex);
                                    exchange = each;
                                    journal.add("told " + textOf(each.error));
                                }}};
};

} // namespace

// Different reasons that look the same, a reason that names the wrong culprit, or one that the observer is
// told otherwise than whoever asked; each by a request that waits and by a poll.
TEST_F(FailureKindsFixture, EachFailureSaysWhatItIs) {
    const std::string strNowhere(64, 'x'); // no name is as long
    const std::string strAuthority = ", issuer Presence simulator authority";
    // Of a server that knows no newer version, nor that clients tell theirs.
    const std::string oldHello = std::string("\x16\x03\x02\0\x2a\x02\0\0\x26\x03\x02", 11) +
                                 std::string(32, 'r') + std::string("\0\0\x2f\0", 4);
    const std::string alert("\x15\x03\x03\0\x02\x02\x28", 7); // handshake_failure
    const RawServer::Reply endless = {RawServer::send("HTTP/1.1 200 OK\r\n\r\n"),
                                      RawServer::send(std::string(1 << 20, 'x')), RawServer::again()};
    const auto half = RawServer::send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf");
    const RawServer::Reply reset = {half, RawServer::pause(), RawServer::reset()},
                           cut = {half, RawServer::close()},
                           noHttp = {RawServer::send("hello\r\n\r\n"), RawServer::close()};
    std::vector<RawServer::Reply> none;
    RawServer server(none, secure()), plain(none), elsewhere(none, secure()), blurting(none, secure()),
        silent(none, secure()),
        expired(none, RawServer::Tls{*authority.issueServerIdentity(CertificateAuthority::kLoopbackNames,
                                                                    std::chrono::minutes(-1))}),
        unknown(none, RawServer::Tls{*CertificateAuthority::create()->issueServerIdentity()}),
        selfSigned(none, RawServer::Tls{*CertificateAuthority::createSelfSigned()}),
        other(none, secure("DNS:other.example")),
        other12(none, RawServer::Tls{*authority.issueServerIdentity("DNS:other.example"), TLS1_2_VERSION}),
        old(none, RawServer::Tls{*authority.issueServerIdentity(), TLS1_1_VERSION});
    silent.fallSilent(true);

    struct Row {
        const char* strWhat;
        std::string strUrl;
        std::string strText;
        RawServer* server = nullptr; // whom `reply` is for
        RawServer::Reply reply{};
        std::optional<std::string> strProxy = "";
        std::string blurted{};
        bool bBody = false;
        int nLimit = 20; // seconds
    };
    const std::string strFar = "https://lync.example/", strPlain = plain.origin() + "/";
    const RawServer::Reply goElsewhere = RawServer::redirect(elsewhere.origin() + "/", "307 Go");
    const Row rows[] = {
        {"malformed", plain.origin() + "/a b", "not sent"},
        {"no such name", "https://" + strNowhere + "/", "name not found"},
        {"nobody listens", "https://127.0.0.1:1/", "refused"},
        {"no handshake", silent.origin() + "/", "no answer", nullptr, {}, "", {}, false, 1},
        {"no answer", server.origin() + "/", "silent", &server, {RawServer::waitForGo()}, "", {}, false, 3},
        {"unknown authority", unknown.origin() + "/", "certificate not trusted" + strAuthority},
        {"own authority", selfSigned.origin() + "/", "certificate not trusted, issuer localhost"},
        {"expired", expired.origin() + "/", "certificate expired or not valid yet" + strAuthority},
        {"other name", other.origin() + "/", "certificate for another name" + strAuthority},
        {"other name, session resumed", other12.origin() + "/",
         "certificate for another name" + strAuthority}, // as a poll
        {"TLS 1.1", old.origin() + "/", "TLS too old"},
        {"TLS 1.1 chosen", blurting.origin() + "/", "TLS too old", &blurting, {}, "", oldHello},
        {"no TLS", blurting.origin() + "/", "TLS failed", &blurting, {}, "", "HTTP/1.1 400 No\r\n\r\n"},
        {"no common cipher", blurting.origin() + "/", "TLS failed", &blurting, {}, "", alert},
        {"no such proxy", strFar, "proxy", nullptr, {}, "http://" + strNowhere},
        {"proxy refuses", strFar, "proxy", nullptr, {}, "http://127.0.0.1:1"},
        {"proxy for http", "http://lync.example/", "proxy", nullptr, {}, "127.0.0.1:1"},
        {"CONNECT refused", strFar, "proxy", &plain, RawServer::answer("", "407 No"), plain.origin()},
        {"CONNECT unanswered", strFar, "proxy", &plain, {RawServer::close()}, plain.origin()},
        {"proxy not trusted", strFar, "proxy", nullptr, {}, unknown.origin()},
        {"environment's proxy", strFar, "proxy", nullptr, {}, std::nullopt},
        {"exception from it", "https://127.0.0.1:1/", "refused", nullptr, {}, std::nullopt},
        {"closed", server.origin() + "/", "broke off", &server, {RawServer::close()}},
        {"reset", strPlain, "broke off", &plain, reset},
        {"cut", strPlain, "broke off", &plain, cut},
        {"endless", strPlain, "too large", &plain, endless},
        {"body elsewhere", strPlain, "redirect refused", &plain, goElsewhere, "", {}, true},
        {"a file", strPlain, "redirect refused", &plain, RawServer::redirect("file:///etc/hostname")},
        {"on to whom nobody trusts", strPlain, "certificate not trusted" + strAuthority, &plain,
         RawServer::redirect(unknown.origin() + "/")},
        {"no HTTP", strPlain, "failed", &plain, noHttp},
    };
    for (const Row& row : rows)
        for (const bool bPoll : {false, true}) {
            SCOPED_TRACE(row.strWhat + std::string(bPoll ? ", as a poll" : ""));
            journal.clear();
            strProxy = row.strProxy;
            if (!row.blurted.empty())
                row.server->blurt(row.blurted);
            else if (row.server != nullptr)
                row.server->addReply(row.reply);
            HttpRequest request{"GET", row.strUrl, {}, {}, std::chrono::seconds(row.nLimit)};
            if (row.bBody)
                request.strBody = "body";
            if (bPoll) {
                poll(request);
                runUntil([this] { return journal.lines().size() >= 2; });
            } else {
                journal.add("failed " + textOf(curl.sendSynchronousRequest(request).error));
            }
            EXPECT_EQ(journal.lines(), (Texts{"told " + row.strText, "failed " + row.strText}));
            EXPECT_EQ(told().bPoll, bPoll);
        }
    EXPECT_EQ(elsewhere.requests(), Texts{});
}

// What no server of a test can bring about.
TEST(FailureKinds, FollowFromTheFacts) {
    const auto kind = [](CURLcode code, const vellux::TransferFacts& facts) {
        return vellux::failureOf(code, facts).failure;
    };
    EXPECT_EQ(kind(CURLE_COULDNT_CONNECT, {.nSystemError = ETIMEDOUT}), Failure::NoAnswer);
    EXPECT_EQ(kind(CURLE_COULDNT_CONNECT, {.nSystemError = ENETUNREACH}), Failure::Refused);
    EXPECT_EQ(kind(CURLE_TOO_MANY_REDIRECTS, {.nStatus = 302}), Failure::RedirectRefused);
    EXPECT_EQ(kind(CURLE_PEER_FAILED_VERIFICATION, {.handshake = {X509_V_ERR_CERT_NOT_YET_VALID}}),
              Failure::CertificateExpired);
    // Behind a proxy that has let the request through, or whose own connection is in clear.
    const vellux::TransferFacts tunnelled{.bToProxy = true, .bToProxyByTls = true, .nConnectStatus = 200};
    EXPECT_EQ(kind(CURLE_SSL_CONNECT_ERROR, tunnelled), Failure::TlsFailed);
    EXPECT_EQ(kind(CURLE_RECV_ERROR, tunnelled), Failure::Reset);
    EXPECT_EQ(kind(CURLE_SSL_CONNECT_ERROR, {.bToProxy = true}), Failure::TlsFailed);
    EXPECT_EQ(vellux::failureOf(CURLE_RECV_ERROR, {.bToProxy = true, .nConnectStatus = 407}).strDescription,
              "the proxy answered CONNECT with 407");
}

// An exchange that is told of not at all, or twice, or with anything that is secret or a lie.
TEST_F(FailureKindsFixture, ObserverIsToldOnce) {
    const RawServer::Reply page =
        RawServer::answer("<p>", "401 No",
                          "WWW-Authenticate: Negotiate\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "www-authenticate: NTLM, Basic realm=\"a, b\"\r\n");
    RawServer::Reply latePage = page;
    latePage.insert(latePage.begin(), RawServer::pause());
    RawServer elsewhere({}, secure()), unknown({}, RawServer::Tls{*CertificateAuthority::createSelfSigned()});
    const auto abroad = RawServer::redirect(elsewhere.origin() + "/"),
               astray = RawServer::redirect(unknown.origin() + "/there?a");
    RawServer server({latePage,
                      page,
                      RawServer::redirect("/next?b"),
                      page,
                      abroad,
                      astray,
                      page,
                      page,
                      {RawServer::waitForGo()}},
                     secure());
    const auto before = std::chrono::system_clock::now();
    const auto describe = [this](const char* strMethod, const std::string& strUrl, bool bPoll) {
        HttpRequest request{
            strMethod, strUrl, {{"Authorization", "Bearer T0k3n"}}, {}, std::chrono::seconds(20), strUrl};
        if (bPoll) {
            poll(request);
            runUntil([this] { return journal.lines({"complete", "failed"}).size() == 1; });
        } else {
            static_cast<void>(curl.sendSynchronousRequest(request));
        }
        EXPECT_EQ(journal.take({"told"}).size(), 1U);
        journal.clear();
        const HttpExchange is = told();
        std::string strText = is.strMethod + " " + is.strHost + " " + is.strPath +
                              (is.bPoll ? " poll " : " ") + std::to_string(is.nStatus) + " " +
                              is.strContentType;
        for (const std::string& strScheme : is.authenticationSchemes)
            strText += " " + strScheme;
        return strText + ", " + textOf(is.error);
    };
    const std::string strAnswer = " 401 text/html Negotiate NTLM Basic, no failure",
                      strHost = "GET " + server.host(), strFirst = server.origin() + "/first";
    EXPECT_EQ(describe("POST", server.origin() + "/token?a=secret#b", false),
              "POST " + server.host() + " /token" + strAnswer);
    EXPECT_GE(told().duration, std::chrono::milliseconds(250)) << "of the pause";
    EXPECT_EQ(describe("GET", server.origin() + "/poll?ack=1", true), strHost + " /poll poll" + strAnswer);
    EXPECT_EQ(describe("GET", strFirst, false), strHost + " /next" + strAnswer);
    EXPECT_EQ(describe("GET", strFirst, false), strHost + " /first 302 , redirect refused");
    EXPECT_EQ(describe("GET", strFirst, false),
              "GET " + unknown.host() + " /there 302 , certificate not trusted, issuer localhost");
    EXPECT_EQ(describe("GET", "https://pat:secret@lync.example:443/x?y", true),
              "GET lync.example /x poll 0 , not sent");
    EXPECT_EQ(describe("GET", "https://pat:sec ret@lync.example/x", false), "GET   0 , not sent");

    // Cancelled when it is over, and before; closed.
    const HttpRequest request{"GET", server.origin() + "/", {}, {}, std::chrono::seconds(20)};
    const auto waitUntilTold = [this](std::size_t nTimes) {
        while (journal.lines().size() < nTimes)
            journal.waitForChange();
    };
    vellux::assertMainThread(mainThread);
    const auto over = poll(request);
    waitUntilTold(1);
    over->cancel();
    static_cast<void>(curl.sendSynchronousRequest(request));
    const auto connection = poll(request);
    runUntil([&] { return server.requests().size() == 9; });
    connection->cancel();
    waitUntilTold(3);
    curl.close();
    static_cast<void>(curl.sendSynchronousRequest(request));
    EXPECT_EQ(journal.lines(),
              (Texts{"told no failure", "told no failure", "told cancelled", "told cancelled"}));
    EXPECT_GE(told().began, before);
}

TEST(AuthenticationSchemes, AreNamedWithoutParameters) {
    const struct {
        const char* strValue;
        Texts schemes;
    } rows[] = {
        {"", {}},
        {"Negotiate", {"Negotiate"}},
        {"NTLM TlRMTVNTUAAC=, Negotiate oYG=", {"NTLM", "Negotiate"}},
        {"Digest realm=\"a\\\", Basic\", nonce = \"n\",qop=\"auth,auth-int\" ,Bearer", {"Digest", "Bearer"}},
        {" ,, Basic realm=x, charset=\"UTF-8\"", {"Basic"}},
        {"Basic realm=\"never closed, NTLM\\", {"Basic"}},
        {"<script>, \x1b[31mNTLM", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(vellux::authenticationSchemes(row.strValue), row.schemes) << row.strValue;
}
