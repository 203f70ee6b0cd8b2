/*
 * Builds the script text afresh on each call, always the same. The patterns are tested before the
 * table, so a host that matches neither costs a pass through all of them.
 */
#include "support/net/LargeProxyScript.h"

namespace velora::testsupport {

std::string LargeProxyScript::text() {
    std::string script = "var proxied = {\n";
    for (int i = 0; i < 12000; ++i) script += "  \"d" + std::to_string(i) + ".branch.example\": 1,\n";
    script += "};\nfunction FindProxyForURL(url, host) {\n";
    for (int i = 0; i < 3000; ++i) {
        // The proxies repeat every seven sites: site 10 goes to p3.
        script += "  if (shExpMatch(host, \"*.site" + std::to_string(i) + ".example\")) return \"PROXY p" +
                  std::to_string(i % 7) + ".example:3128\";\n";
    }
    // Drops leading labels one by one, so "a.d5.branch.example" misses at first and is then found
    // as "d5.branch.example".
    return script + "  var parts = host.split(\".\");\n"
                    "  for (var i = 0; i < parts.length; i++) {\n"
                    "    if (proxied[parts.slice(i).join(\".\")]) return \"PROXY branch.proxy:8080\";\n"
                    "  }\n  return \"DIRECT\";\n}\n";
}

}  // namespace velora::testsupport
