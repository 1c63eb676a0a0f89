// The real-window tests run only where a display and the shell are at hand, so a name used and
// never imported would first show as a failure minutes into a suite; the lint step finds it at once.
import globals from '../../web/node_modules/globals/index.js';

export default [
  // Photographs and bundles the tests write while they run.
  { ignores: ['output/**'] },
  {
    files: ['**/*.mjs'],
    languageOptions: { ecmaVersion: 2024, sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
    rules: { 'no-undef': 'error' },
  },
];
