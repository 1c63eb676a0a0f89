// Writes the page-side copy of the values the shell and the pages must agree on,
// from the one JSON source the C++ build also reads.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../../config/shell-constants.json');
const target = path.resolve(here, '../foundation/shell/shellConstants.generated.ts');
const c = JSON.parse(readFileSync(source, 'utf8'));

const text = `// Generated from config/shell-constants.json by scripts/gen-shell-constants.mjs. Do not edit.
export const SHELL_CONSTANTS = ${JSON.stringify(c, null, 2)} as const;
`;

let current = '';
try { current = readFileSync(target, 'utf8'); } catch { /* first run */ }
if (current !== text) writeFileSync(target, text);
