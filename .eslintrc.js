// ESLint (Debian's eslint 6) for the page's modules, its service worker and the browser tests:
// scripts/lint.sh runs it over every one of them.
'use strict';

module.exports = {
  root: true,
  extends: 'eslint:recommended',
  parserOptions: { ecmaVersion: 2020 },
  globals: { globalThis: 'readonly' },
  rules: {
    'no-var': 'error',
    'prefer-const': 'error',
    eqeqeq: ['error', 'always'],
    'no-empty': ['error', { allowEmptyCatch: false }],
    'no-unused-vars': ['error', { args: 'none' }],
    'no-shadow': 'error',
    'no-throw-literal': 'error',
    'prefer-arrow-callback': 'error',
    curly: ['error', 'multi-line'],
    'max-len': ['error', { code: 120, ignoreUrls: true }],
    // eslint 6 reports every write after an await to an object read before it, which is how the
    // page keeps its state; later versions took the rule out of the recommended set for it.
    'require-atomic-updates': 'off',
  },
  overrides: [
    {
      files: ['packaging/web/page/*.js'],
      parserOptions: { sourceType: 'module' },
      env: { browser: true, es6: true },
    },
    {
      files: ['packaging/web/sw.js'],
      parserOptions: { sourceType: 'script' },
      env: { serviceworker: true, es6: true },
      rules: { strict: ['error', 'global'] },
    },
    {
      // Node programs whose functions also run in the page (page.evaluate), where the game's
      // globals are.
      files: ['tests/web/**/*.js', '.eslintrc.js'],
      parserOptions: { sourceType: 'script' },
      env: { node: true, browser: true, es6: true },
      globals: { Module: 'readonly', FS: 'readonly', HEAPU32: 'readonly' },
      // A function run in the page takes its values as parameters of the same names; a check's
      // condition and its detail stay on one line where they fit in 150 columns.
      rules: { strict: ['error', 'global'], 'no-shadow': 'off', 'max-len': ['error', { code: 150, ignoreUrls: true }] },
    },
  ],
};
