import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { SHELL_CONSTANTS } from './shellConstants.generated';

describe('shell constants', () => {
  it('match the one source the shell is built from', () => {
    const source = JSON.parse(readFileSync(path.resolve(__dirname, '../../../config/shell-constants.json'), 'utf8'));
    expect(SHELL_CONSTANTS).toEqual(source);
  });
});
