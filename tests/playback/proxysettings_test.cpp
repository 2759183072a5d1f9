#include "core/config.h"
#include "playback/proxysettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(ProxySettings, CredentialsOnlyWhenBothAreGiven) {
    EXPECT_EQ(proxyText(false, "proxy.lan", 3128, "u", "p"), QByteArray());
    EXPECT_EQ(proxyText(true, "proxy.lan", 3128, "", ""), "proxy.lan:3128");
    EXPECT_EQ(proxyText(true, "proxy.lan", 3128, "user", ""), "proxy.lan:3128");
    EXPECT_EQ(proxyText(true, "proxy.lan", 3128, "", "secret"), "proxy.lan:3128");
    EXPECT_EQ(proxyText(true, "proxy.lan", 3128, "user", "p:w@d"), "user:p:w@d@proxy.lan:3128");
}

TEST(ProxySettings, FromTheStreamSettings) {
    test::TempHome home;
    IniFile settings = config();
    EXPECT_EQ(proxyFromSettings(), QByteArray());
    settings.writeBool(u"NetStream", u"UseProxy", true);
    settings.writeString(u"NetStream", u"ProxyServer", u"127.0.0.1");
    settings.writeInteger(u"NetStream", u"ProxyPort", 8080);
    EXPECT_EQ(proxyFromSettings(), "127.0.0.1:8080");
}

} // namespace
