// A test PC's desktop around the shell: a desktop browser that writes down each address it is
// given (the default for http and https), and a download folder of its own.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeHome } from './lib.mjs';

export function homeWithBrowser() {
  const home = makeHome();
  const opened = path.join(home.base, 'opened');
  const browser = path.join(home.base, 'browser.sh');
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(browser, 0o755);
  mkdirSync(path.join(home.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    path.join(home.XDG_DATA_HOME, 'applications', 'kx-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    path.join(home.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=kx-test-browser.desktop\nx-scheme-handler/http=kx-test-browser.desktop\n',
  );
  const downloads = path.join(home.base, 'Downloads');
  mkdirSync(downloads, { recursive: true });
  writeFileSync(path.join(home.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  return { home, opened, downloads, openedAddresses: () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []) };
}
