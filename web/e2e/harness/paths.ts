import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

export const REPO_ROOT = path.resolve(here, '../../..');
export const BUILD_DIR = process.env.KX_BUILD_DIR ?? path.join(REPO_ROOT, 'build');
export const CLOUD_BINARY = path.join(BUILD_DIR, 'cloud-dev', 'cloud-dev');
export const WEB_OUT_DIR = path.join(REPO_ROOT, 'web', 'out');
export const CHROMIUM = process.env.KX_CHROMIUM ?? '/usr/bin/chromium';

/**
 * A built page that starts nothing of its own beyond the cookie session read, for tests that bring
 * their own bundled code: the sign-in page asks for a session and may leave by itself.
 */
export const QUIET_PAGE = '/terms';
