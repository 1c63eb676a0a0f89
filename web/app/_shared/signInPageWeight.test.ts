import { existsSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const WEB_DIR = path.resolve(__dirname, '../..');

function resolveModule(from: string, specifier: string): string | null {
  let base: string;
  if (specifier.startsWith('@/')) base = path.join(WEB_DIR, specifier.slice(2));
  else if (specifier.startsWith('.')) base = path.resolve(path.dirname(from), specifier);
  else return null;
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) {
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return null;
}

/** Type-only imports and exports leave nothing in the bundle; `import()` is a chunk of its own. */
function runtimeImports(file: string): string[] {
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, false, ts.ScriptKind.TSX);
  const specifiers: string[] = [];
  for (const statement of source.statements) {
    if (ts.isImportDeclaration(statement)) {
      const clause = statement.importClause;
      const typeOnly =
        clause?.isTypeOnly ||
        (clause && !clause.name && clause.namedBindings && ts.isNamedImports(clause.namedBindings) &&
          clause.namedBindings.elements.length > 0 && clause.namedBindings.elements.every((e) => e.isTypeOnly));
      if (!typeOnly && ts.isStringLiteral(statement.moduleSpecifier)) specifiers.push(statement.moduleSpecifier.text);
    } else if (ts.isExportDeclaration(statement) && !statement.isTypeOnly && statement.moduleSpecifier &&
      ts.isStringLiteral(statement.moduleSpecifier)) {
      specifiers.push(statement.moduleSpecifier.text);
    }
  }
  return specifiers;
}

/** Every module the entries load before anything runs, each with the module that first brought it in. */
function staticallyLoaded(entries: string[]): Map<string, string | null> {
  const loadedBy = new Map<string, string | null>();
  const queue: Array<[string, string | null]> = entries.map((entry) => [path.join(WEB_DIR, entry), null]);
  while (queue.length > 0) {
    const [file, from] = queue.shift()!;
    if (loadedBy.has(file)) continue;
    loadedBy.set(file, from);
    for (const specifier of runtimeImports(file)) {
      const resolved = resolveModule(file, specifier);
      if (resolved && !loadedBy.has(resolved)) queue.push([resolved, file]);
    }
  }
  return loadedBy;
}

function chainTo(file: string, loadedBy: Map<string, string | null>): string {
  const chain: string[] = [];
  for (let at: string | null | undefined = file; at; at = loadedBy.get(at)) chain.push(path.relative(WEB_DIR, at));
  return chain.join(' ← ');
}

// The sign-in page is the first a shop opens each morning: everything its root loads is parsed
// and run before the form answers a key. The signed-in frame and the areas' screens wait for the
// pages that show them.
describe('what the root and the sign-in page load before they answer', () => {
  const loaded = staticallyLoaded(['app/layout.tsx', 'app/login/page.tsx']);

  it.each([
    ['the signed-in frame', 'app/_shared/SignedInFrame.tsx'],
    ["the frame's front door, which carries its bars and navigation", 'foundation/layout/index.ts'],
    ["the frame's bars", 'foundation/layout/AppLayoutClient.tsx'],
    ["the organisation's administration", 'organisation/'],
    ["the counter's front door, which carries its screens", 'counter/cashier/index.ts'],
  ])('not %s', (_what, prefix) => {
    const found = [...loaded.keys()].filter((file) => path.relative(WEB_DIR, file).startsWith(prefix));
    expect(found.map((file) => chainTo(file, loaded))).toEqual([]);
  });

  it("no area's page screens", () => {
    const screens = [...loaded.keys()].filter((file) => /Page\.tsx$/.test(file) && !file.endsWith('LoginPageContent.tsx'));
    expect(screens.map((file) => chainTo(file, loaded))).toEqual([]);
  });

  it('still the sign-in form, the local-first engine and the cashier redirect rules', () => {
    const names = [...loaded.keys()].map((file) => path.relative(WEB_DIR, file));
    expect(names).toEqual(expect.arrayContaining([
      'foundation/signin/LoginPageContent.tsx',
      'app/_shared/connectLocalFirstEngine.ts',
      'counter/cashier/cashierRedirectRules.ts',
    ]));
  });
});
