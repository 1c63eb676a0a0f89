import nextCoreWebVitals from 'eslint-config-next/core-web-vitals';
import nextTypescript from 'eslint-config-next/typescript';

const config = [
  ...nextCoreWebVitals,
  ...nextTypescript,
  { ignores: ['node_modules/**', 'out/**', '.next/**', 'next-env.d.ts', '**/*.generated.ts'] },
  {
    // Subsystems depend on the foundation, never the other way round.
    files: ['foundation/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['@/local-first/*', '@/counter/*', '@/printing/*', '@/inventory/*', '@/customers/*', '@/books/*',
                '@/staff/*', '@/industry/*', '@/organisation/*', '@/app/*', '../local-first/*', '../counter/*'],
              message: 'The foundation depends on no other subsystem.',
            },
          ],
        },
      ],
    },
  },
  {
    // The stock side reads the shop settings model but nothing else of the counter: the
    // counter's pricing and cart build on the inventory's sectors and records.
    files: ['inventory/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)counter(/(?!settings(/|$)).*)?$',
              message: 'The inventory may import only the shop settings model (@/counter/settings) from the counter.',
            },
            {
              regex: '^(@/|(\\.\\./)+)(customers|staff|industry|organisation|app)(/.*)?$',
              message: 'The inventory does not build on customers, staff, industry, organisation or pages.',
            },
          ],
        },
      ],
    },
  },
  {
    // Below the customers' pages: only the membership rules and the reports' bounds may be read,
    // never the package's front door, which carries pages that build on these very modules.
    files: ['counter/**/*.{ts,tsx}', 'local-first/**/*.{ts,tsx}', 'books/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)customers(/(?!(membership|reports)(/|$)).*)?$',
              message: 'Import the customers\' membership rules or reports helpers directly, not the customers package.',
            },
            {
              regex: '^(@/|(\\.\\./)+)organisation(/.*)?$',
              message: 'The organisation\'s administration sits at the top: only pages import it.',
            },
          ],
        },
      ],
    },
  },
  {
    // The inventory's front door and its page and dialog modules carry the label dialogs, which
    // print through the counter's documents: the counter, printing and the local engine read the
    // inventory's model modules directly, or only its types, so loading a page never loops.
    files: ['counter/**/*.{ts,tsx}', 'printing/**/*.{ts,tsx}', 'local-first/**/*.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)inventory(/(stock|labels|tools|products|purchases|procurement|suppliers|expenses|importexport))?$',
              allowTypeImports: true,
              message: 'Import the inventory module you need (records, stock/stockRules, pricing, …), not a package front door that carries pages.',
            },
          ],
        },
      ],
    },
  },
  {
    // The settings model sits under inventory and the counter alike, so it reads only the foundation.
    files: ['counter/settings/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^@/(local-first|counter|printing|inventory|customers|books|staff|industry|organisation|app)(/|$)',
              message: 'The shop settings model depends only on the foundation.',
            },
          ],
        },
      ],
    },
  },
  {
    // Printing lays out the counter's bills: it reads the foundation and the counter's pricing,
    // invoice, payment and settings models, never its pages or cart screens, so those can print.
    files: ['printing/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)counter(/(?!(pricing|invoice|payment|settings)(/|$)).*)?$',
              message: 'Printing may import only the counter\'s pricing, invoice, payment and settings models.',
            },
            {
              regex: '^(@/|(\\.\\./)+)(app|staff(?!/badges/badgeFields$)|industry|organisation|books|local-first)(/.*)?$',
              message: 'Printing builds on the foundation and the counter\'s models, never on pages or higher subsystems.',
            },
            {
              regex: '^(@/|(\\.\\./)+)customers(/(?!(membership|reports)(/|$)).*)?$',
              message: 'Printing builds on the foundation and the counter\'s models, never on pages or higher subsystems.',
            },
          ],
        },
      ],
    },
  },
  {
    // The counter prices bills with the membership rules and shows the reports' bounds, so these
    // two never build on the counter.
    files: ['customers/membership/**/*.{ts,tsx}', 'customers/reports/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)counter(/.*)?$',
              message: 'The membership rules and the reports helpers are read by the counter: they may not import it.',
            },
            {
              regex: '^(@/|(\\.\\./)+)organisation(/.*)?$',
              message: 'The organisation\'s administration sits at the top: only pages import it.',
            },
          ],
        },
      ],
    },
  },
  {
    // The organisation's administration sits at the top: only pages build on it.
    files: ['customers/**/*.{ts,tsx}', 'staff/**/*.{ts,tsx}', 'industry/**/*.{ts,tsx}'],
    ignores: ['customers/membership/**', 'customers/reports/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)organisation(/.*)?$',
              message: 'The organisation\'s administration sits at the top: only pages import it.',
            },
          ],
        },
      ],
    },
  },
];

export default config;
