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
];

export default config;
